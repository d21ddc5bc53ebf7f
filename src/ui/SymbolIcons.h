// Symbol names kept by the models and panels, mapped to freedesktop icon
// names the icon theme draws.
#pragma once

#include <string>

namespace vantorel::SymbolIcons {

// The themed icon for a symbol name; a generic icon for names not in the table.
std::string iconName(const std::string& symbol);

} // namespace vantorel::SymbolIcons
