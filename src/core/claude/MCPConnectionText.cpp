// Linear matching of the "is connected" sentences.
#include "core/claude/MCPConnectionText.h"

#include "core/claude/UnicodeText.h"

#include <unicode/utf8.h>

#include <cstring>
#include <functional>

namespace vantorel {

namespace {

// For a phrase occurrence at `at`, the leftmost start of `\w[\w\s]*?` that
// ends exactly there: walk back over [\w\s], then the first \w of that run.
std::optional<size_t> nameStartBefore(std::string_view text, size_t at) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = static_cast<int32_t>(at);
    int32_t runStart = i;
    while (i > 0) {
        int32_t prev = i;
        UChar32 c;
        U8_PREV(s, 0, prev, c);
        if (c < 0 || !(UnicodeText::isWordChar(static_cast<char32_t>(c)) ||
                       UnicodeText::isSpaceChar(static_cast<char32_t>(c))))
            break;
        i = prev;
        runStart = i;
    }
    int32_t j = runStart;
    const int32_t end = static_cast<int32_t>(at);
    while (j < end) {
        int32_t here = j;
        UChar32 c;
        U8_NEXT(s, j, end, c);
        if (c >= 0 && UnicodeText::isWordChar(static_cast<char32_t>(c)))
            return static_cast<size_t>(here);
    }
    return std::nullopt;
}

// The first occurrence of `phrase` (that `accept` approves) whose preceding
// run holds a word character gives the match; later occurrences cannot start
// earlier, since the run before them either is the same run or starts later.
std::optional<std::string> firstMatch(std::string_view text, std::string_view phrase,
                                      const std::function<bool(size_t after)>& accept) {
    size_t from = 0;
    while (from <= text.size()) {
        // memmem skips ahead; find() would stop and compare at every blank,
        // the phrase's first byte, of every answer Claude writes.
        const void* hit =
            ::memmem(text.data() + from, text.size() - from, phrase.data(), phrase.size());
        if (!hit)
            return std::nullopt;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (accept(at + phrase.size())) {
            if (auto start = nameStartBefore(text, at))
                return std::string(text.substr(*start, at - *start));
        }
        from = at + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> MCPConnectionText::mcpIsConnected(std::string_view text) {
    return firstMatch(text, " MCP is connected", [](size_t) { return true; });
}

std::optional<std::string> MCPConnectionText::youHaveTools(std::string_view text) {
    return firstMatch(text, " is connected. You have ", [text](size_t after) {
        const auto* s = reinterpret_cast<const uint8_t*>(text.data());
        int32_t i = static_cast<int32_t>(after);
        const int32_t end = static_cast<int32_t>(text.size());
        int digits = 0;
        while (i < end) {
            int32_t here = i;
            UChar32 c;
            U8_NEXT(s, i, end, c);
            if (c < 0 || !UnicodeText::isDigitChar(static_cast<char32_t>(c))) {
                i = here;
                break;
            }
            ++digits;
        }
        return digits > 0 && text.substr(static_cast<size_t>(i)).starts_with(" tools");
    });
}

std::vector<std::string> MCPConnectionText::reportedNames(std::string_view text) {
    std::vector<std::string> out;
    // Both sentences say it; nearly every answer does not, and is looked
    // through once instead of once per sentence.
    constexpr std::string_view kShared = " is connected";
    if (!::memmem(text.data(), text.size(), kShared.data(), kShared.size()))
        return out;
    if (auto a = mcpIsConnected(text))
        out.push_back(std::move(*a));
    if (auto b = youHaveTools(text))
        out.push_back(std::move(*b));
    return out;
}

} // namespace vantorel
