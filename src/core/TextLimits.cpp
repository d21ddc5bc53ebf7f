// Grapheme-cluster counting through ICU's character break iterator.
#include "core/TextLimits.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace vantorel {

std::string prefixGraphemes(const std::string& utf8, size_t count) {
    if (utf8.size() <= count)
        return utf8; // each cluster takes at least one byte
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return utf8;
    it->setText(text);
    int32_t end = it->first();
    for (size_t n = 0; n < count; ++n) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            return utf8;
        end = next;
    }
    if (end >= text.length())
        return utf8;
    std::string out;
    text.tempSubString(0, end).toUTF8String(out);
    return out;
}

} // namespace vantorel
