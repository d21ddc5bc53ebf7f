// Symbol names to icon theme names.
#include "ui/theme/SymbolIcon.h"

#include <map>

namespace vantorel {

std::string symbolIconName(const std::string& symbol) {
    // Built once on the first call and shared by every later lookup; keys must match a symbol
    // exactly.
    static const std::map<std::string, std::string> table{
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
    };
    const auto it = table.find(symbol);
    // A symbol missing from the table, "folder" for one, gets the generic text icon, the same name
    // "doc.text" maps to, so a missing entry looks like a document rather than an empty space.
    return it != table.end() ? it->second : "text-x-generic-symbolic";
}

} // namespace vantorel
