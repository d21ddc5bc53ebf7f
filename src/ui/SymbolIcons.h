// Maps the system symbol names the models use to freedesktop icon names.
#pragma once

#include <string>

namespace vantorel {

// A symbolic icon name for the symbol; "image-missing-symbolic" when unknown.
std::string iconNameForSymbol(const std::string& symbol);

} // namespace vantorel
