// Direction controls shown and isolates placed through ICU's character
// directions.
#include "core/BidiIsolation.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace vantorel {

namespace {

constexpr std::string_view kLeftToRightIsolate = "\u2066";

bool moves(UCharDirection d) {
    switch (d) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
        return true;
    default:
        return false;
    }
}

bool holdsOnlyAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Calls each(code point, byte offset, byte length); an invalid byte comes
// as a negative code point of length one.
template <typename Each> void forEachCodePoint(std::string_view s, Each each) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (!each(c, static_cast<size_t>(start), static_cast<size_t>(i - start)))
            return;
    }
}

std::string wrapped(std::string_view shown) {
    std::string out;
    out.reserve(shown.size() + 2 * BidiIsolation::kFirstStrongIsolate.size());
    out += BidiIsolation::kFirstStrongIsolate;
    out += shown;
    out += BidiIsolation::kPopDirectionalIsolate;
    return out;
}

// The text with each direction control replaced by what `shown` gives for it.
template <typename Shown> std::string replaceControls(std::string_view utf8, Shown shown) {
    // Every control lies above U+0600.
    if (holdsOnlyAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](UChar32 c, size_t at, size_t length) {
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
            out += shown(c);
        else
            out.append(utf8.substr(at, length));
        return true;
    });
    return out;
}

std::string codeOf(UChar32 c) {
    char code[16];
    std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
    return code;
}

// The length of the code written for a control or a stray byte at the
// start of the text ("<U+202E>" here, "<U+001B>" or "<0xFF>" by
// TypedText::visible), or 0.
size_t codeLengthAt(std::string_view s) {
    size_t fewest = 4, most = 6;
    if (s.starts_with("<0x"))
        fewest = most = 2;
    else if (!s.starts_with("<U+"))
        return 0;
    size_t i = 3;
    while (i < s.size() && i - 3 < most && std::isxdigit(static_cast<unsigned char>(s[i])))
        ++i;
    if (i - 3 < fewest || i >= s.size() || s[i] != '>')
        return 0;
    return i + 1;
}

// The controls shown for a text laid out right to left: there the codes'
// angle brackets, which are no bracket pair to the bidi algorithm, would
// take their directions from the letters on either side and come apart
// ("<U+202E>x" after Hebrew reads "U+202E>x>"), so each code, whether
// written here or already in the text, is a left-to-right isolate of its
// own.
std::string shownRightToLeft(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto isolated = [&](std::string_view code) {
        out += kLeftToRightIsolate;
        out += code;
        out += BidiIsolation::kPopDirectionalIsolate;
    };
    size_t at = 0;
    while (at < utf8.size()) {
        if (const size_t code = codeLengthAt(utf8.substr(at))) {
            isolated(utf8.substr(at, code));
            at += code;
            continue;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
        auto next = static_cast<int32_t>(at);
        UChar32 c;
        U8_NEXT(bytes, next, static_cast<int32_t>(utf8.size()), c);
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
            isolated(codeOf(c));
        else
            out.append(utf8.substr(at, static_cast<size_t>(next) - at));
        at = static_cast<size_t>(next);
    }
    return out;
}

} // namespace

std::string BidiIsolation::visibleControls(std::string_view utf8) {
    return replaceControls(utf8, codeOf);
}

std::string BidiIsolation::withoutControls(std::string_view utf8) {
    return replaceControls(utf8, [](UChar32) { return std::string(); });
}

bool BidiIsolation::movesText(std::string_view utf8) {
    // Nothing below U+0590 moves text: ASCII, Latin, Greek, Cyrillic.
    if (holdsOnlyAscii(utf8))
        return false;
    bool found = false;
    forEachCodePoint(utf8, [&](UChar32 c, size_t, size_t) {
        found = c >= 0 && moves(u_charDirection(c));
        return !found;
    });
    return found;
}

std::string BidiIsolation::isolate(std::string_view utf8) {
    std::string shown = visibleControls(utf8);
    // With its controls shown, only right-to-left letters and digits are
    // left to move anything.
    if (!movesText(shown))
        return shown;
    return std::string(kLeftToRightMark) + wrapped(shownRightToLeft(utf8));
}

std::string BidiIsolation::isolatePath(std::string_view path) {
    const std::string shown = visibleControls(path);
    if (!movesText(shown))
        return shown;
    std::string out(kLeftToRightMark);
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const auto piece =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        const std::string pieceShown = visibleControls(piece);
        out += movesText(pieceShown) ? wrapped(shownRightToLeft(piece)) : pieceShown;
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}

} // namespace vantorel
