// Direction isolates through ICU's character directions.
#include "core/BidiIsolation.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vantorel {

namespace {

constexpr UChar32 kPDI = 0x2069;

bool isIsolateInitiator(UCharDirection d) {
    return d == U_LEFT_TO_RIGHT_ISOLATE || d == U_RIGHT_TO_LEFT_ISOLATE ||
           d == U_FIRST_STRONG_ISOLATE;
}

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

} // namespace

bool BidiIsolation::movesText(std::string_view utf8) {
    // Nothing below U+0590 moves text: ASCII, Latin, Greek, Cyrillic.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    bool found = false;
    forEachCodePoint(utf8, [&](UChar32 c, size_t, size_t) {
        found = c >= 0 && moves(u_charDirection(c));
        return !found;
    });
    return found;
}

std::string BidiIsolation::isolate(std::string_view utf8) {
    if (!movesText(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 3 * kFirstStrongIsolate.size() + 16);
    out += kLeftToRightMark;
    out += kFirstStrongIsolate;
    // A PDI of the text's own with no isolate of its own open would end
    // ours early and let the rest act on the label; one left open would
    // take our PDI. Unmatched ones are dropped, open ones closed.
    int open = 0;
    forEachCodePoint(utf8, [&](UChar32 c, size_t at, size_t length) {
        const auto d = c >= 0 ? u_charDirection(c) : U_OTHER_NEUTRAL;
        if (isIsolateInitiator(d)) {
            ++open;
        } else if (c == kPDI) {
            if (open == 0)
                return true;
            --open;
        }
        out.append(utf8.substr(at, length));
        return true;
    });
    for (; open > 0; --open)
        out += kPopDirectionalIsolate;
    out += kPopDirectionalIsolate;
    return out;
}

std::string BidiIsolation::isolatePath(std::string_view path) {
    if (!movesText(path))
        return std::string(path);
    std::string out(kLeftToRightMark);
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const auto piece =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        std::string shown = isolate(piece);
        if (shown.size() != piece.size())
            shown.erase(0, kLeftToRightMark.size());
        out += shown;
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}

} // namespace vantorel
