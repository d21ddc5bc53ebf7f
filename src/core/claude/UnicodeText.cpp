// Grapheme counting, folding and character classes through ICU.
#include "core/claude/UnicodeText.h"

#include <glib.h>
#include <simdjson.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace vantorel {

namespace {

// Eight bytes at a time: transcripts are long and nearly all ASCII.
bool isAscii(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

// Blocks whose every code point is a cluster of its own (grapheme break
// property Other), looked up without ICU: Greek and Cyrillic letters,
// punctuation, arrows, box drawing, dingbats, kana and CJK ideographs.
bool standsAloneByBlock(UChar32 c) {
    return (c >= 0x370 && c <= 0x482) || (c >= 0x48a && c <= 0x52f) ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205e) ||
           (c >= 0x2190 && c <= 0x23ff) || (c >= 0x2500 && c <= 0x27bf) ||
           (c >= 0x3001 && c <= 0x3029) || (c >= 0x3041 && c <= 0x3096) ||
           (c >= 0x30a0 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) ||
           (c >= 0xff01 && c <= 0xff60);
}

// Whether a code point is a cluster of its own whatever stands beside it
// (CR LF apart).
bool standsAlone(UChar32 c) {
    if (c < 0x300 || standsAloneByBlock(c))
        return true;
    const int gcb = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return gcb == U_GCB_OTHER || gcb == U_GCB_CONTROL;
}

// The stretch of text the break rules are needed for: from the code point
// before the first one that does not stand alone to the code point after
// the last one. Between two code points that stand alone there is always a
// break (CR LF apart), so the text outside counts by code points.
std::pair<size_t, size_t> ruledStretch(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const size_t length = s.size();
    size_t begin = std::string_view::npos, end = 0, previous = 0;
    bool followLast = false;
    for (size_t i = 0; i < length;) {
        const size_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (followLast) {
            end = i;
            followLast = false;
        }
        if (c < 0 || !standsAlone(c)) {
            if (begin == std::string_view::npos)
                begin = previous;
            end = i;
            followLast = true;
        }
        previous = at;
    }
    if (begin == std::string_view::npos)
        return {0, 0};
    if (begin > 0 && s[begin] == '\n' && s[begin - 1] == '\r')
        --begin;
    if (end < length && end > 0 && s[end - 1] == '\r' && s[end] == '\n')
        ++end;
    return {begin, end};
}

// The number of code points when each is a cluster of its own, CR LF
// apart: valid UTF-8 without combining marks, joiners, variation
// selectors, emoji modifiers, Hangul jamo, regional indicators or prepended
// marks. Latin, Greek, Cyrillic, CJK and single emoji pass; only the rest
// needs the break rules (absent).
std::optional<size_t> codePointClusters(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const size_t length = s.size();
    size_t count = 0;
    for (size_t i = 0; i < length;) {
        if (i + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (!(word & 0x8080808080808080ull)) {
                count += 8;
                i += 8;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            ++count;
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return std::nullopt;
        ++count;
        // Below the combining diacritics every letter and sign stands alone.
        if (!standsAlone(c))
            return std::nullopt;
    }
    // CR LF is one cluster.
    for (const char* p = s.data(); (p = static_cast<const char*>(std::memchr(
                                        p, '\r', static_cast<size_t>(s.data() + length - p))));
         ++p)
        if (p + 1 < s.data() + length && p[1] == '\n')
            --count;
    return count;
}

// Offset of the end of the first n clusters of text whose code points are
// clusters of their own.
size_t codePointBoundary(std::string_view s, size_t n, size_t* count) {
    size_t i = 0, clusters = 0;
    while (i < s.size() && clusters < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            i += 2;
        else
            i += b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        ++clusters;
    }
    if (count)
        *count = clusters;
    return std::min(i, s.size());
}

// Offset of the end of the first n clusters; the break iterator only where
// the code points alone would give another answer.
size_t clusterBoundary(std::string_view s, size_t n, size_t* count) {
    if (isAscii(s) || codePointClusters(s))
        return codePointBoundary(s, n, count);
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
    thread_local std::unique_ptr<icu::BreakIterator> iter;
    if (!iter) {
        UErrorCode st = U_ZERO_ERROR;
        iter.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), st));
        if (U_FAILURE(st))
            iter.reset();
    }
    if (U_FAILURE(status) || !iter) {
        if (text)
            utext_close(text);
        if (count)
            *count = std::min(n, s.size());
        return std::min(n, s.size());
    }
    iter->setText(text, status);
    size_t clusters = 0;
    int32_t pos = iter->first();
    int32_t end = pos;
    while (clusters < n) {
        int32_t next = iter->next();
        if (next == icu::BreakIterator::DONE)
            break;
        end = next;
        ++clusters;
    }
    // Leave the iterator pointing at nothing we are about to free.
    iter->setText(icu::UnicodeString());
    utext_close(text);
    if (count)
        *count = clusters;
    return static_cast<size_t>(end);
}

} // namespace

size_t UnicodeText::graphemeCount(std::string_view utf8) {
    if (const auto clusters = codePointClusters(utf8))
        return *clusters;
    // The break iterator over the stretch that needs it only.
    const auto [begin, end] = ruledStretch(utf8);
    if (begin > 0 || end < utf8.size()) {
        size_t ruled = 0;
        clusterBoundary(utf8.substr(begin, end - begin), static_cast<size_t>(-1), &ruled);
        return codePointClusters(utf8.substr(0, begin)).value_or(0) + ruled +
               codePointClusters(utf8.substr(end)).value_or(0);
    }
    size_t count = 0;
    clusterBoundary(utf8, static_cast<size_t>(-1), &count);
    return count;
}

std::string UnicodeText::firstGraphemes(std::string_view utf8, size_t n) {
    return std::string(utf8.substr(0, clusterBoundary(utf8, n, nullptr)));
}

bool UnicodeText::isBlank(std::string_view utf8) {
    // Stops at the first visible character: a long answer is decided by its
    // first byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t length = utf8.size();
    for (size_t i = 0; i < length;) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            if (!(b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f'))
                return false;
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            return false;
    }
    return true;
}

std::string_view UnicodeText::trimmed(std::string_view utf8) {
    return trimmedWhere(utf8, [](int32_t c) { return c >= 0 && u_isUWhiteSpace(c); });
}

std::string_view UnicodeText::trimmedWhere(std::string_view utf8, bool (*strip)(int32_t)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!strip(c))
            break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (!strip(c))
            break;
        end = previous;
    }
    return utf8.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

bool UnicodeText::containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    auto fold = [](std::string_view v) {
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(
            icu::StringPiece(v.data(), static_cast<int32_t>(v.size())));
        s.foldCase();
        return s;
    };
    icu::UnicodeString h = fold(haystack), n = fold(needle);
    return h.indexOf(n) >= 0;
}

bool UnicodeText::isValidUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::string UnicodeText::toValidUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

bool UnicodeText::isWordChar(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    if (c == 0x200c || c == 0x200d)
        return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

bool UnicodeText::isSpaceChar(char32_t c) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r')
        return true;
    if (c < 0x80)
        return c == ' ';
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool UnicodeText::isDigitChar(char32_t c) {
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

} // namespace vantorel
