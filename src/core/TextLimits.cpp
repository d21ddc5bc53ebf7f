// Grapheme-cluster counting through ICU's character break iterator.
#include "core/TextLimits.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace vantorel {

namespace {

// ICU's character break iterator over the text; null where it has none.
std::unique_ptr<icu::BreakIterator> clustersOf(const icu::UnicodeString& text) {
    // The status is checked before the iterator is used.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return nullptr;
    it->setText(text);
    return it;
}

} // namespace

std::string prefixGraphemes(const std::string& utf8, size_t count) {
    // Each cluster has at least one byte, so a text of at most `count` bytes fits. "héllo" is 6
    // bytes, so with count 5 it still goes through the iterator.
    if (utf8.size() <= count)
        return utf8; // each cluster takes at least one byte
    // Offsets from the iterator are UTF-16 code-unit positions in this converted text, not byte
    // offsets into utf8.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    const auto it = clustersOf(text);
    if (!it)
        return utf8;
    int32_t end = it->first();
    for (size_t n = 0; n < count; ++n) {
        const int32_t next = it->next();
        // Fewer clusters than `count` means the whole text is returned.
        if (next == icu::BreakIterator::DONE)
            return utf8;
        end = next;
    }
    // Exactly `count` clusters also returns the original text, without converting it back.
    if (end >= text.length())
        return utf8;
    std::string out;
    text.tempSubString(0, end).toUTF8String(out);
    return out;
}

std::string middleShortenedGraphemes(const std::string& utf8, size_t count) {
    // Below three clusters there is no room for a head, an ellipsis and a tail, so the text is
    // returned unchanged.
    if (utf8.size() <= count || count < 3)
        return utf8;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    const auto it = clustersOf(text);
    if (!it)
        return utf8;
    // Holds every cluster boundary from 0 to the end, one more entry than there are clusters.
    std::vector<int32_t> bounds{it->first()};
    for (int32_t next = it->next(); next != icu::BreakIterator::DONE; next = it->next())
        bounds.push_back(next);
    const size_t clusters = bounds.size() - 1;
    if (clusters <= count)
        return utf8;
    // The ellipsis takes one of the `count` places, and the tail gets the extra place when the
    // rest is odd: count 6 gives head 2 and tail 3, so a 10-cluster text keeps clusters 0–1, "…",
    // then clusters 7–9.
    const size_t head = (count - 1) / 2;
    const size_t tail = count - 1 - head;
    std::string out;
    text.tempSubString(0, bounds[head]).toUTF8String(out);
    out += "\u2026";
    // bounds[clusters - tail] is where the last `tail` clusters begin; in the 10-cluster, count 6
    // case that is bounds[7].
    const int32_t tailStart = bounds[clusters - tail];
    text.tempSubString(tailStart, text.length() - tailStart).toUTF8String(out);
    return out;
}

} // namespace vantorel
