// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTable{{
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"apple.terminal", "utilities-terminal-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"curlybraces", "format-text-plaintext-symbolic"},
    {"doc", "x-office-document-symbolic"},
    {"doc.badge.gearshape", "document-properties-symbolic"},
    {"doc.text", "text-x-generic-symbolic"},
    {"ellipsis", "view-more-horizontal-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"plus", "list-add-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"sparkles", "starred-symbolic"},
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
