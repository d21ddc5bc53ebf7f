// The one table from symbol names to icon theme names.
#include "ui/SymbolIcons.h"

#include <map>

namespace vantorel::SymbolIcons {

std::string iconName(const std::string& symbol) {
    static const std::map<std::string, std::string> table = {
        {"apple.terminal", "utilities-terminal-symbolic"},
        {"curlybraces", "text-x-generic-symbolic"},
        {"doc.badge.gearshape", "document-properties-symbolic"},
        {"doc.text", "x-office-document-symbolic"},
        {"gearshape", "emblem-system-symbolic"},
        {"house", "user-home-symbolic"},
        {"house.fill", "go-home-symbolic"},
        {"keyboard", "input-keyboard-symbolic"},
        {"moon.fill", "weather-clear-night-symbolic"},
        {"plus", "list-add-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"sidebar.left", "sidebar-show-symbolic"},
        {"sidebar.right", "sidebar-show-right-symbolic"},
        {"sparkles", "starred-symbolic"},
        {"sun.max.fill", "weather-clear-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"xmark.circle.fill", "window-close-symbolic"},
    };
    const auto it = table.find(symbol);
    return it != table.end() ? it->second : "image-missing-symbolic";
}

} // namespace vantorel::SymbolIcons
