/*
 * Checks the closing sentence of the unsaved-sessions question for several SessionStore::Unsaved
 * counts. It covers singular and plural nouns, opened and changed joined by "and", closed sessions
 * described as coming back at the next start, the retrying flag choosing "it now … since the last
 * save" over "the window … since Vantorel started", and the unread flag replacing counts with a
 * general phrase.
 */
#include "core/shell/QuitConfirmation.h"

#include <gtest/gtest.h>

using namespace vantorel;

// The sessions question names what closing loses, by count; a store that
// could not be read to tell is named by what may be lost.
TEST(QuitConfirmation, TheSessionsQuestionNamesWhatClosingLoses) {
    using Unsaved = SessionStore::Unsaved;
    struct Case {
        Unsaved lost;
        bool retrying;
        const char* ends;
    } cases[] = {
        {{.opened = 1}, true, "Closing it now loses 1 session opened since the last save."},
        {{.opened = 2, .changed = 1}, true,
         "Closing it now loses 2 sessions opened and 1 changed since the last save."},
        {{.changed = 3}, true, "Closing it now loses 3 sessions changed since the last save."},
        {{.closed = 1}, true,
         "Closing it now brings back at the next start 1 session closed since the last save."},
        {{.opened = 1, .closed = 2}, true,
         "Closing it now loses 1 session opened since the last save, and brings back at the next "
         "start 2 sessions closed since the last save."},
        {{.opened = 1}, false, "Closing the window loses 1 session opened since Vantorel started."},
        {{.unread = true}, true,
         "Closing it now loses the sessions opened or changed since the last save."},
    };
    for (const auto& c : cases) {
        const std::string text =
            QuitConfirmation::unsavedSessionsMessage({"why", c.retrying, 0, 0, c.lost});
        // Only the ending is checked, so the lead-in built from the other fields is not pinned.
        EXPECT_TRUE(text.ends_with(c.ends)) << text;
    }
}
