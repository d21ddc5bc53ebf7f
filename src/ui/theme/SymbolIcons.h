// Maps the system symbol names the models carry to freedesktop icon names.
#pragma once

#include <string>

namespace vantorel::SymbolIcons {

// The freedesktop/Adwaita icon for a symbol name; a generic icon for names
// the table does not know.
std::string iconName(const std::string& symbol);

} // namespace vantorel::SymbolIcons
