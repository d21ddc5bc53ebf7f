// Cluster counting and cutting give the break iterator's answer whether the
// text takes the code-point path or needs the full rules.
#include "core/claude/UnicodeText.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using vantorel::UnicodeText;

namespace {

// The reference: ICU's character break iterator over the whole text.
size_t iteratorCount(const std::string& s) {
    // Builds a root-locale character iterator over the UTF-8 bytes and counts the boundaries it
    // finds.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
    it->setText(text, status);
    size_t n = 0;
    // first() sits at offset 0, and each later boundary ends one cluster. Empty text reaches DONE
    // at once and counts zero.
    for (it->first(); it->next() != icu::BreakIterator::DONE;)
        ++n;
    it.reset();
    utext_close(text);
    return n;
}

struct Case {
    const char* what;
    std::string text;
    size_t clusters;
};

} // namespace

TEST(UnicodeText, ClusterCountMatchesTheBreakRules) {
    // Worked counts: in "a\r\nb\n\rc", CR LF joins but LF CR does not, giving a, CRLF, b, LF, CR,
    // c = 6. Each stray invalid byte is its own cluster, so a, two bytes and b make 4. A cut-off
    // multi-byte sequence counts as one, so "ab" plus the fragment makes 3.
    const Case cases[] = {
        {"empty", "", 0},
        {"ascii", "make -j8 check", 14},
        {"CR LF is one cluster", "a\r\nb\n\rc", 6},
        {"Latin-1 and Latin Extended", "Größe déjà vu ŋ", 15},
        {"Cyrillic and Greek", "модуль λόγος", 12},
        {"CJK and kana", "ファイルを開く 文件", 10},
        {"a lone emoji", "ok \U0001F4AC done", 9},
        {"decomposed accent", "e\u0301te\u0301", 3},
        {"variation selector", "\u2764\uFE0F!", 2},
        {"skin-tone modifier", "\U0001F44D\U0001F3FD", 1},
        {"joined family", "\U0001F468\u200D\U0001F469\u200D\U0001F467 x", 3},
        {"flags pair up", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},
        {"Hangul jamo", "\u1100\u1161\u11A8 \uAC00", 3},
        {"Devanagari spacing mark", "\u0915\u093F", 1},
        {"marks far into plain text", "plain text, then e\u0301 and more plain text", 38},
        {"CR LF around a mark", "a\r\n\u0301b\r\ne\u0301\r\nc", 8},
        {"invalid bytes",
         std::string("a\xff\xfe"
                     "b"),
         4},
        {"truncated sequence", std::string("ab\xe3\x83"), 3},
    };
    for (const Case& c : cases) {
        // The table's number pins the expected count, and the second check ties graphemeCount to
        // ICU's rules for the same text.
        EXPECT_EQ(UnicodeText::graphemeCount(c.text), c.clusters) << c.what;
        EXPECT_EQ(UnicodeText::graphemeCount(c.text), iteratorCount(c.text)) << c.what;
    }
}

// Every character of the Basic Multilingual Plane, doubled, between letters:
// the code-point path may only take what the rules leave alone, and the rules
// run over the characters and their neighbours only.
TEST(UnicodeText, EveryBmpCharacterCountsAsTheBreakRulesSay) {
    // Starts at 0x80 because ASCII is covered above. Surrogates are skipped since they have no
    // UTF-8 form.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        std::string utf8;
        // Hand encoding uses two bytes below 0x800 and three otherwise. For example, U+00E9 gives
        // C3 A9 and U+0915 gives E0 A4 95.
        if (c < 0x800) {
            utf8 = {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
        } else {
            utf8 = {static_cast<char>(0xe0 | (c >> 12)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
                    static_cast<char>(0x80 | (c & 0x3f))};
        }
        // Doubling the character puts it beside its twin and between letters, so a mark, joiner or
        // prefix character meets both kinds of neighbour.
        const std::string text = "ab" + utf8 + utf8 + "cd";
        // Stops at the first mismatch and prints that character as U+ and its hex value.
        ASSERT_EQ(UnicodeText::graphemeCount(text), iteratorCount(text))
            << "U+" << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(UnicodeText, FirstClustersCutOnClusterEdges) {
    const struct {
        std::string text;
        size_t n;
        std::string prefix;
    } cases[] = {
        {"Größe", 3, "Grö"},
        {"ファイル", 2, "ファ"},
        {"a\r\nb", 2, "a\r\n"},
        {"e\u0301te\u0301", 1, "e\u0301"},
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 1, "\U0001F1E9\U0001F1EA"},
        {"abc", 10, "abc"},
    };
    // The cut is counted in clusters but returned as bytes. "Größe" with n = 3 keeps G, r and the
    // two-byte ö; a decomposed accent stays with its e; n past the end returns the whole text.
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::firstGraphemes(c.text, c.n), c.prefix) << c.text;
}

TEST(UnicodeText, BlankTextIsWhiteSpaceOnly) {
    // Empty text is blank, and the no-break space, ideographic space and line separator count as
    // white space. A broken byte is not blank.
    EXPECT_TRUE(UnicodeText::isBlank(""));
    EXPECT_TRUE(UnicodeText::isBlank(" \t\r\n"));
    EXPECT_TRUE(UnicodeText::isBlank("\u00A0\u3000\u2028"));
    EXPECT_FALSE(UnicodeText::isBlank("  x"));
    EXPECT_FALSE(UnicodeText::isBlank("\u3000文"));
    EXPECT_FALSE(UnicodeText::isBlank(std::string(" \xff")));
}

TEST(UnicodeText, TrimmedLeavesOutWhiteSpaceAtBothEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {"\u00A0\u3000\u2028", ""},
        {"\n x y \n", "x y"},
        {"\u3000文\u00A0字\u2029", "文\u00A0字"},
        {"x", "x"},
        // A broken sequence is kept as it is, like any other character.
        {std::string(" \xff "), std::string("\xff")},
    };
    // Only the ends are trimmed: a no-break space between two characters stays, and so does a
    // broken byte.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UnicodeText::trimmed(text), expected) << text;
}
