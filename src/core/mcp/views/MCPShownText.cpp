// Bounded texts of MCP server fields.
#include "core/mcp/views/MCPShownText.h"

#include "core/BidiIsolation.h"
#include "core/TextLimits.h"

namespace vantorel {

namespace {
constexpr const char* kEllipsis = "\u2026";
// A grapheme cluster rarely takes more bytes than this; cutting the input
// here first keeps the cluster count from reading the whole text.
constexpr size_t kBytesPerCluster = 32;

// The longest prefix of at most `bytes` bytes that ends on a UTF-8 boundary.
std::string utf8Prefix(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
} // namespace

std::string MCPShownText::field(const std::string& text, size_t count) {
    return BidiIsolation::isolate(cut(text, count));
}

std::string MCPShownText::cut(const std::string& text, size_t count) {
    if (text.size() <= count)
        return text; // each cluster takes at least one byte
    const std::string head = utf8Prefix(text, count * kBytesPerCluster);
    std::string shown = prefixGraphemes(head, count);
    if (shown.size() == text.size())
        return text;
    return shown + kEllipsis;
}

std::string MCPShownText::joined(const std::vector<std::string>& args, size_t count) {
    const size_t enough = count * kBytesPerCluster + 1;
    std::string out;
    for (const auto& arg : args) {
        if (!out.empty())
            out += ' ';
        out.append(arg, 0, enough - std::min(out.size(), enough));
        if (out.size() >= enough)
            break;
    }
    // Cut marks the end even when the byte budget, not the count, stopped the join.
    std::string shown = cut(out, count);
    if (out.size() >= enough && shown.size() == out.size())
        shown = utf8Prefix(out, out.size() - 1) + kEllipsis;
    return shown;
}

} // namespace vantorel
