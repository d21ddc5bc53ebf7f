// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

// Static constexpr storage, so the string views table() hands out stay valid for the whole
// process. Several symbols share one icon name ("terminal" and "apple.terminal", "plus" and
// "plus.circle"). No symbol appears twice, so the order of entries never changes what iconName()
// returns.
constexpr std::pair<std::string_view, std::string_view> kTable[] = {
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"cpu", "computer-symbolic"},
    {"lock.shield", "channel-secure-symbolic"},
    {"terminal", "utilities-terminal-symbolic"},
    {"apple.terminal", "utilities-terminal-symbolic"},
    {"doc.text", "text-x-generic-symbolic"},
    {"doc", "text-x-generic-symbolic"},
    {"puzzlepiece", "application-x-addon-symbolic"},
    {"paintpalette", "applications-graphics-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"folder", "folder-symbolic"},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"doc.badge.plus", "document-new-symbolic"},
    {"plus.circle", "list-add-symbolic"},
    {"plus.circle.fill", "list-add-symbolic"},
    {"minus.circle.fill", "list-remove-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"eye", "view-reveal-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"arrow.up.right.circle", "go-up-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"sparkle", "starred-symbolic"},
    {"sidebar.right", "sidebar-show-right-symbolic"},
    {"chart.bar", "vantorel-chart-bar-symbolic"},
    {"list.bullet", "view-list-bullet-symbolic"},
    {"person.2", "system-users-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"lightbulb", "dialog-information-symbolic"},
    {"arrow.up.right.square", "send-to-symbolic"},
    {"plus", "list-add-symbolic"},
    {"arrow.trianglehead.2.clockwise", "view-refresh-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
    {"ladybug", "dialog-warning-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"curlybraces", "vantorel-curlybraces-symbolic"},
    {"doc.badge.gearshape", "document-properties-symbolic"},
    {"ellipsis", "view-more-horizontal-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"house", "user-home-symbolic"},
    {"house.fill", "go-home-symbolic"},
    {"keyboard", "input-keyboard-symbolic"},
    {"sidebar.left", "sidebar-show-symbolic"},
};

} // namespace

// The span covers every entry of kTable, for callers that check each icon name can be drawn.
std::span<const std::pair<std::string_view, std::string_view>> table() {
    return kTable;
}

// A linear scan with exact, case-sensitive comparison: "Doc" or "doc.text.fill" finds nothing, and
// "doc" never matches "doc.text". The matching name is copied into a new string.
std::string iconName(std::string_view symbol) {
    for (const auto& [name, icon] : kTable) {
        if (name == symbol)
            return std::string(icon);
    }
    // A missing entry therefore shows GTK's missing-image icon rather than a blank space.
    return "image-missing-symbolic";
}

} // namespace vantorel::SymbolIcons
