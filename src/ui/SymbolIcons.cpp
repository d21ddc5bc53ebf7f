// Symbol names mapped to freedesktop icon names.
#include "ui/SymbolIcons.h"

#include <map>

namespace vantorel {

std::string SymbolIcons::iconName(std::string_view symbol) {
    static const std::map<std::string_view, std::string_view> table{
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
        {"plus", "list-add-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"terminal", "utilities-terminal-symbolic"},
        {"gearshape", "emblem-system-symbolic"},
        {"doc.text", "text-x-generic-symbolic"},
    };
    const auto it = table.find(symbol);
    return std::string(it != table.end() ? it->second : "image-missing-symbolic");
}

} // namespace vantorel
