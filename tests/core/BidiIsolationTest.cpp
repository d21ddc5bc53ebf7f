// Names shown between direction isolates: which texts are wrapped, and that
// a name's own isolate marks can neither end the run early nor keep it open.
#include "core/BidiIsolation.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
const std::string LRM = "\u200e", FSI = "\u2068", PDI = "\u2069", RLO = "\u202e", LRI = "\u2066",
                  RLI = "\u2067";
// What opens an isolated name: the label stays left to right whatever the name starts with.
const std::string OPEN = LRM + FSI;
} // namespace

TEST(BidiIsolation, WrapsOnlyTextThatMovesTextAndBalancesItsOwnIsolates) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "alpha", "alpha"},
        {"empty", "", ""},
        {"latin and cyrillic letters", "caf\u00e9-\u0434\u043e\u043c",
         "caf\u00e9-\u0434\u043e\u043c"},
        {"right-to-left override", RLO + "evil", OPEN + RLO + "evil" + PDI},
        {"override in the middle", "my" + RLO + "gnp.exe", OPEN + "my" + RLO + "gnp.exe" + PDI},
        {"hebrew letters", "\u05e9\u05dc\u05d5\u05dd", OPEN + "\u05e9\u05dc\u05d5\u05dd" + PDI},
        {"arabic letter mark", "a\u061cb", OPEN + "a\u061cb" + PDI},
        {"right-to-left mark", "a\u200fb", OPEN + "a\u200fb" + PDI},
        {"embedding and pop", "\u202bx\u202c", OPEN + "\u202bx\u202c" + PDI},
        {"a pop of its own would end ours early", "a" + PDI + RLO + "b",
         OPEN + "a" + RLO + "b" + PDI},
        {"an isolate left open would take our pop", RLI + "x", OPEN + RLI + "x" + PDI + PDI},
        {"matched isolates stay", LRI + "a" + PDI + "b" + PDI + "c",
         OPEN + LRI + "a" + PDI + "bc" + PDI},
        {"invalid bytes are kept", "\xff" + RLO + "\xc3", OPEN + "\xff" + RLO + "\xc3" + PDI},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BidiIsolation::isolate(c.text), c.shown) << c.what;
        EXPECT_EQ(BidiIsolation::movesText(c.text), c.shown != c.text) << c.what;
    }
}

TEST(BidiIsolation, PathsAreIsolatedPieceByPiece) {
    struct Case {
        std::string path;
        std::string shown;
    } cases[] = {
        {"~/work/app", "~/work/app"},
        {"/", "/"},
        {"~/" + RLO + "evil/src", LRM + "~/" + FSI + RLO + "evil" + PDI + "/src"},
        {RLO + "a/" + RLO + "b", LRM + FSI + RLO + "a" + PDI + "/" + FSI + RLO + "b" + PDI},
        {"/x/" + RLO + "tail", LRM + "/x/" + FSI + RLO + "tail" + PDI},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BidiIsolation::isolatePath(c.path), c.shown) << c.path;
}
