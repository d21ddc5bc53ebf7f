// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTable{{
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"apple.terminal", "utilities-terminal-symbolic"},
    {"curlybraces", "text-x-generic-symbolic"},
    {"doc.badge.gearshape", "document-properties-symbolic"},
    {"doc.text", "x-office-document-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"house", "user-home-symbolic"},
    {"house.fill", "go-home-symbolic"},
    {"keyboard", "input-keyboard-symbolic"},
    {"plus", "list-add-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"sidebar.left", "sidebar-show-symbolic"},
    {"sidebar.right", "sidebar-show-right-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
}};

} // namespace

std::string iconName(std::string_view symbol) {
    for (const auto& [name, icon] : kTable) {
        if (name == symbol)
            return std::string(icon);
    }
    return "image-missing-symbolic";
}

} // namespace vantorel::SymbolIcons
