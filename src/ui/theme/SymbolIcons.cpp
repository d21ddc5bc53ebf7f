// The one table from system symbol names to freedesktop icon names.
#include "ui/theme/SymbolIcons.h"

#include <map>

namespace vantorel::SymbolIcons {

std::string iconName(const std::string& symbol) {
    static const std::map<std::string, std::string> table = {
        {"chevron.down", "pan-down-symbolic"},
        {"chevron.right", "pan-end-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"arrow.up.right.square", "send-to-symbolic"},
        {"plus", "list-add-symbolic"},
        {"folder", "folder-symbolic"},
        {"arrow.trianglehead.2.clockwise", "view-refresh-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"xmark.circle.fill", "window-close-symbolic"},
        {"checkmark.circle.fill", "emblem-ok-symbolic"},
    };
    const auto it = table.find(symbol);
    return it == table.end() ? "image-missing-symbolic" : it->second;
}

} // namespace vantorel::SymbolIcons
