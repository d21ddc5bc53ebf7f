// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTable{{
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"sparkle", "starred-symbolic"},
    {"sidebar.right", "sidebar-show-right-symbolic"},
    {"chart.bar", "utilities-system-monitor-symbolic"},
    {"list.bullet", "view-list-bullet-symbolic"},
    {"person.2", "system-users-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"lightbulb", "dialog-information-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.right", "pan-end-symbolic"},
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
