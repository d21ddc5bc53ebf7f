// Symbol name to icon theme name.
#include "ui/settings/SettingsSymbols.h"

#include <map>

namespace vantorel {

// Looks up a fixed map, built once on the first call.
std::string SettingsSymbols::iconName(const std::string& symbol) {
    // Several symbols share one icon name: doc and doc.text, terminal and apple.terminal,
    // plus.circle and plus.circle.fill.
    static const std::map<std::string, std::string> table{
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
    };
    // The match is exact and case-sensitive, so "Folder" does not find "folder".
    const auto it = table.find(symbol);
    // An unknown symbol gets image-missing-symbolic, so callers always receive a name to show.
    return it != table.end() ? it->second : "image-missing-symbolic";
}

} // namespace vantorel
