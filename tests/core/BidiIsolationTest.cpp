// Names as labels show them: every direction control written out so a name
// reads in the order of its characters, and right-to-left names isolated.
#include "core/BidiIsolation.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

using namespace vantorel;

namespace {
const std::string LRM = "\u200e", FSI = "\u2068", PDI = "\u2069", RLO = "\u202e", LRI = "\u2066",
                  RLI = "\u2067";
// What opens an isolated name: the label stays left to right whatever the name starts with.
const std::string OPEN = LRM + FSI;
const std::string HEBREW = "\u05e9\u05dc\u05d5\u05dd";

// The direction controls a text holds, our own isolation included.
int controlsIn(const std::string& s) {
    int count = 0;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(s.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
        count += c >= 0 && u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
    }
    return count;
}
} // namespace

TEST(BidiIsolation, ShowsEachControlAsItsCodeAndIsolatesOnlyRightToLeftText) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "alpha", "alpha"},
        {"empty", "", ""},
        {"latin and cyrillic letters", "caf\u00e9-\u0434\u043e\u043c",
         "caf\u00e9-\u0434\u043e\u043c"},
        {"joiners are no direction controls", "a\u200db\u200cc\ufeff", "a\u200db\u200cc\ufeff"},
        {"right-to-left override", RLO + "evil", "<U+202E>evil"},
        {"override in the middle", "rlo-" + RLO + "gnp.exe", "rlo-<U+202E>gnp.exe"},
        {"hebrew letters", HEBREW, OPEN + HEBREW + PDI},
        {"hebrew with an override inside", HEBREW + RLO + HEBREW,
         OPEN + HEBREW + LRI + "<U+202E>" + PDI + HEBREW + PDI},
        {"hebrew and a latin override", "ab" + RLO + HEBREW,
         OPEN + "ab" + LRI + "<U+202E>" + PDI + HEBREW + PDI},
        {"arabic letter mark", "a\u061cb", "a<U+061C>b"},
        {"left-to-right and right-to-left marks", "a\u200eb\u200fc", "a<U+200E>b<U+200F>c"},
        {"embeddings and pop", "\u202a\u202bx\u202c\u202d", "<U+202A><U+202B>x<U+202C><U+202D>"},
        {"a pop of its own", "a" + PDI + RLO + "b", "a<U+2069><U+202E>b"},
        {"an isolate left open", RLI + "x", "<U+2067>x"},
        {"matched isolates", LRI + "a" + PDI + "b" + FSI + "c", "<U+2066>a<U+2069>b<U+2068>c"},
        {"invalid bytes are kept", "\xff" + RLO + "\xc3", "\xff<U+202E>\xc3"},
    };
    for (const auto& c : cases) {
        const std::string shown = BidiIsolation::isolate(c.text);
        EXPECT_EQ(shown, c.shown) << c.what;
        // None of the name's own controls is left, only our isolates: the
        // name's and each mark's in a right-to-left name.
        const int marks = controlsIn(c.text);
        EXPECT_EQ(controlsIn(shown), shown.starts_with(OPEN) ? 3 + 2 * marks : 0) << c.what;
    }
}

TEST(BidiIsolation, EveryDirectionControlIsShown) {
    for (char32_t c : {0x202a, 0x202b, 0x202c, 0x202d, 0x202e, 0x2066, 0x2067, 0x2068, 0x2069,
                       0x200e, 0x200f, 0x061c}) {
        std::string text = "x";
        char bytes[4];
        int32_t at = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(bytes), at, static_cast<UChar32>(c));
        text.append(bytes, static_cast<size_t>(at));
        char code[16];
        std::snprintf(code, sizeof code, "x<U+%04X>", static_cast<unsigned>(c));
        EXPECT_EQ(BidiIsolation::visibleControls(text), code);
        // A left-to-right mark is a strong left-to-right character: it moves nothing.
        EXPECT_EQ(BidiIsolation::movesText(text), c != 0x200e) << code;
        EXPECT_EQ(BidiIsolation::isolate(text), code);
    }
    EXPECT_FALSE(BidiIsolation::movesText("caf\u00e9"));
    EXPECT_TRUE(BidiIsolation::movesText(HEBREW));
}

TEST(BidiIsolation, PathsShowTheirControlsAndIsolateRightToLeftPieces) {
    struct Case {
        std::string path;
        std::string shown;
    } cases[] = {
        {"~/work/app", "~/work/app"},
        {"/", "/"},
        {"~/" + RLO + "evil/src", "~/<U+202E>evil/src"},
        {RLO + "a/" + RLO + "b", "<U+202E>a/<U+202E>b"},
        {"~/" + HEBREW + "/src", LRM + "~/" + FSI + HEBREW + PDI + "/src"},
        {"/x/" + RLO + HEBREW + "/" + HEBREW + "/a" + RLO, LRM + "/x/" + FSI + LRI + "<U+202E>" +
                                                               PDI + HEBREW + PDI + "/" + FSI +
                                                               HEBREW + PDI + "/a<U+202E>"},
        {HEBREW + "/", LRM + FSI + HEBREW + PDI + "/"},
        // Codes already written for a name's controls and stray bytes hold
        // together in a right-to-left piece as the marks' codes do.
        {"~/" + HEBREW + "<U+001B><0xFF>/x<U+0007>", LRM + "~/" + FSI + HEBREW + LRI + "<U+001B>" +
                                                         PDI + LRI + "<0xFF>" + PDI + PDI +
                                                         "/x<U+0007>"},
        {"/" + HEBREW + "<U+12>a<0xF>", LRM + "/" + FSI + HEBREW + "<U+12>a<0xF>" + PDI},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BidiIsolation::isolatePath(c.path), c.shown) << c.path;
}
