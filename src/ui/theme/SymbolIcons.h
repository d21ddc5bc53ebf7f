// The system symbol names the models and views speak of, mapped to the
// freedesktop and Adwaita icon names GTK draws.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel::SymbolIcons {

// The icon name for a symbol; unknown symbols get a generic icon so a
// missing entry shows as a visible placeholder rather than nothing.
std::string iconName(std::string_view symbol);

// Every symbol of the table with its icon name; each must be drawable, from
// the installed theme or from the icons we ship.
std::span<const std::pair<std::string_view, std::string_view>> table();

} // namespace vantorel::SymbolIcons
