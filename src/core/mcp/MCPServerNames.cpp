// Unicode-aware name rules built on ICU.
#include "core/mcp/MCPServerNames.h"

#include "core/mcp/MCPServerEntry.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace vantorel {

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// On any ICU failure the text comes back unchanged, so ordering falls back to comparing the raw
// UTF-8 bytes.
std::string normalized(const std::string& s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return s;
    const icu::UnicodeString n = nfd->normalize(icu::UnicodeString::fromUTF8(s), status);
    return U_FAILURE(status) ? s : toUtf8(n);
}

} // namespace

std::string MCPServerNames::sanitize(const std::string& name) {
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString kept;
    // Letters, marks and numbers of any script pass, as do the four listed signs, and everything
    // else is dropped: "my/server!" becomes "myserver".
    constexpr uint32_t kAllowed = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    for (int32_t i = 0; i < in.length();) {
        const UChar32 c = in.char32At(i);
        if ((U_GET_GC_MASK(c) & kAllowed) != 0 || c == '-' || c == '_' || c == '.' || c == ' ')
            kept.append(c);
        // Stepping by the code point's UTF-16 length reads characters outside the BMP whole.
        i += U16_LENGTH(c);
    }
    UErrorCode status = U_ZERO_ERROR;
    // The cut counts grapheme clusters, so a letter with its combining mark counts once and is
    // never split; without a break iterator the filtered text comes back uncut.
    std::unique_ptr<icu::BreakIterator> chars(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return toUtf8(kept);
    chars->setText(kept);
    int32_t end = chars->first();
    for (int count = 0; count < kMaxCharacters; ++count) {
        const int32_t next = chars->next();
        if (next == icu::BreakIterator::DONE)
            break;
        end = next;
    }
    return toUtf8(kept.tempSubString(0, end));
}

bool MCPServerNames::isFirstParty(const std::string& name) {
    return containsIgnoringCase(name, kFirstPartyMark);
}

bool MCPServerNames::orderBefore(const MCPServerEntry& a, const MCPServerEntry& b) {
    if (a.isFirstParty != b.isFirstParty)
        return a.isFirstParty;
    // UTF-8 byte order is code point order.
    return normalized(a.name) < normalized(b.name);
}

bool MCPServerNames::containsIgnoringCase(const std::string& haystack, const std::string& needle) {
    if (haystack.empty() || needle.empty())
        return false;
    icu::UnicodeString h = icu::UnicodeString::fromUTF8(haystack);
    icu::UnicodeString n = icu::UnicodeString::fromUTF8(needle);
    // Folding both sides makes the match case-insensitive across scripts, not only ASCII.
    h.foldCase();
    n.foldCase();
    return h.indexOf(n) >= 0;
}

} // namespace vantorel
