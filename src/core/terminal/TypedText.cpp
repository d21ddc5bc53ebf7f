// Control-character and encoding guard for typed text.
#include "core/terminal/TypedText.h"

#include <glib.h>

namespace vantorel {

bool TypedText::isSafe(std::string_view text) {
    const char* end = nullptr;
    if (!g_utf8_validate_len(text.data(), text.size(), &end))
        return false;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return false;
    }
    return true;
}

} // namespace vantorel
