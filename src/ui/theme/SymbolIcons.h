// The system symbol names the models and views speak of, mapped to the
// freedesktop and Adwaita icon names GTK draws.
#pragma once

#include <string>
#include <string_view>

namespace vantorel::SymbolIcons {

// The icon name for a symbol; unknown symbols get a generic icon so a
// missing entry shows as a visible placeholder rather than nothing.
std::string iconName(std::string_view symbol);

} // namespace vantorel::SymbolIcons
