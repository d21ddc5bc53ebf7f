// User-perceived characters and Unicode character classes over UTF-8 text,
// with a fast path for ASCII, which is nearly all of what transcripts hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

class UnicodeText {
  public:
    // Number of grapheme clusters.
    static size_t graphemeCount(std::string_view utf8);
    // The first n grapheme clusters (the whole text when it is shorter).
    static std::string firstGraphemes(std::string_view utf8, size_t n);
    // Whether the text holds nothing but white space and line breaks.
    static bool isBlank(std::string_view utf8);
    // The text without the white space and line breaks at its two ends.
    static std::string_view trimmed(std::string_view utf8);
    // The text without the code points at its two ends for which strip
    // holds; strip gets a negative value for a sequence that is not UTF-8.
    static std::string_view trimmedWhere(std::string_view utf8, bool (*strip)(int32_t codePoint));
    // Case-insensitive containment after Unicode case folding.
    static bool containsIgnoringCase(std::string_view haystack, std::string_view needle);
    static bool isValidUtf8(std::string_view bytes);
    // The text with every invalid UTF-8 sequence replaced by U+FFFD.
    static std::string toValidUtf8(std::string_view bytes);

    // Regular-expression classes as ICU defines them: \w, \s and \d.
    static bool isWordChar(char32_t c);
    static bool isSpaceChar(char32_t c);
    static bool isDigitChar(char32_t c);
};

} // namespace vantorel
