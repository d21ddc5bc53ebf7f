// The one table from system symbol names to freedesktop/Adwaita icons.
#include "ui/SymbolIcons.h"

#include <map>

namespace vantorel {

// Looks the symbol up in a table built once, on the first call; the match is exact and
// case-sensitive, so "xmark" and "xmark.circle.fill" both find the close icon but "xmark.circle"
// does not.
std::string iconNameForSymbol(const std::string& symbol) {
    static const std::map<std::string, std::string> icons = {
        {"doc.text", "text-x-generic-symbolic"},
        {"curlybraces", "text-x-script-symbolic"},
        {"gearshape", "emblem-system-symbolic"},
        {"sparkles", "starred-symbolic"},
        {"doc.badge.gearshape", "document-properties-symbolic"},
        {"apple.terminal", "utilities-terminal-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"xmark.circle.fill", "window-close-symbolic"},
        {"ladybug", "dialog-warning-symbolic"},
        {"lightbulb", "dialog-information-symbolic"},
        {"globe", "web-browser-symbolic"},
    };
    auto it = icons.find(symbol);
    // Any symbol not in the table gets the missing-image icon, never an empty name, so the image
    // always shows something.
    return it == icons.end() ? "image-missing-symbolic" : it->second;
}

} // namespace vantorel
