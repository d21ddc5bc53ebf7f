// Control-character and encoding guard for typed text.
#include "core/terminal/TypedText.h"

#include <glib.h>

#include <cstdio>

namespace vantorel {

namespace {
bool isControl(gunichar c) {
    // C0 controls, tab and line feed among them, DEL at 0x7f and the C1 range 0x80..0x9f.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
} // namespace

bool TypedText::isSafe(std::string_view text) {
    const char* end = nullptr;
    // The whole span is validated first, so the walk below only steps through well-formed
    // characters; empty text passes both checks and is safe.
    if (!g_utf8_validate_len(text.data(), text.size(), &end))
        return false;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p))
        if (isControl(g_utf8_get_char(p)))
            return false;
    return true;
}

std::string TypedText::visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char code[16];
    for (size_t at = 0; at < text.size();) {
        const gunichar c =
            g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        // Not UTF-8 here (a stray byte, an overlong form, a cut sequence):
        // that one byte, then on.
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(text[at]));
            out += code;
            ++at;
            continue;
        }
        // Taking the length from the lead byte is sound here because the character at this
        // position has just validated.
        const size_t length = static_cast<size_t>(g_utf8_skip[static_cast<guchar>(text[at])]);
        if (isControl(c)) {
            // An escape between a and b gives "a<U+001B>b"; a two-byte C1 character such as U+009B
            // is replaced as a whole.
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
            out += code;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

} // namespace vantorel
