// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTable{{
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.right", "pan-end-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"arrow.up.right.square", "send-to-symbolic"},
    {"plus", "list-add-symbolic"},
    {"folder", "folder-symbolic"},
    {"arrow.trianglehead.2.clockwise", "view-refresh-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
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
