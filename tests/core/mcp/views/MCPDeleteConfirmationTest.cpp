/*
 * Checks MCPDeleteConfirmation, the guard that asks the user to type DELETE before a server is
 * removed. open sets the target, and setConfirmText arms the dialog only for that exact word.
 * perform then hands the target's id and a completion callback to the given remover. A result
 * other than pending is applied at once. A pending one keeps the dialog open, armed and locked
 * until the callback brings the outcome. Success closes the dialog, a failure keeps it open with a
 * message built from the result kind, and signalChanged fires only when something shown changes.
 */
#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/ConnectionHolder.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Kind = MCPRemoveResult::Kind;
using Done = MCPDeleteConfirmation::RemoveDone;

namespace {
// Only id and name are set: the remover receives the id, and target() exposes the name.
MCPServerEntry entry(const std::string& name) {
    MCPServerEntry e;
    e.id = e.name = name;
    return e;
}
} // namespace

// Matching is exact and case-sensitive with no trimming. While the dialog is unarmed, perform
// never calls the remover and the dialog stays open.
TEST(MCPDeleteConfirmationTest, OnlyTheExactWordArms) {
    MCPDeleteConfirmation c;
    c.open(entry("a"));
    int calls = 0;
    for (const char* text : {"", "delete", "Delete", " DELETE", "DELETE ", "DELETED"}) {
        c.setConfirmText(text);
        EXPECT_FALSE(c.isArmed()) << '"' << text << '"';
        c.perform([&](const std::string&, const Done&) {
            ++calls;
            return MCPRemoveResult::make(Kind::success);
        });
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(c.isOpen());
    c.setConfirmText("DELETE");
    EXPECT_TRUE(c.isArmed());
}

TEST(MCPDeleteConfirmationTest, FailuresStayOpenWithTheirMessage) {
    const std::vector<std::pair<MCPRemoveResult, std::string>> cases = {
        {MCPRemoveResult::make(Kind::notFound), "Server not found in config"},
        {MCPRemoveResult::make(Kind::cloudServer), "Cloud servers can't be removed locally"},
        {MCPRemoveResult::make(Kind::aborted, "verify failed"), "Aborted: verify failed"},
        {MCPRemoveResult::make(Kind::backupFailed, "No space"), "Backup failed: No space"},
        {MCPRemoveResult::make(Kind::projectServer, "in .mcp.json"), "in .mcp.json"},
    };
    // Each failure kind has a fixed message: aborted and backupFailed put their detail after a
    // prefix, and projectServer shows its detail as is. The remover gets the entry's id, "srv".
    for (const auto& [result, text] : cases) {
        MCPDeleteConfirmation c;
        c.open(entry("srv"));
        c.setConfirmText("DELETE");
        std::string asked;
        c.perform([&](const std::string& id, const Done&) {
            asked = id;
            return result;
        });
        EXPECT_EQ(asked, "srv");
        EXPECT_TRUE(c.isOpen());
        EXPECT_EQ(c.error(), text);
        EXPECT_TRUE(c.isArmed()) << "the typed word stays for another attempt";
    }
}

// Counting signals: open is 1, typing DELETE is 2, and the first notFound error is 3. The
// identical second error emits nothing. Success plus the dismiss of the then closed dialog
// together add exactly one, which makes 4.
TEST(MCPDeleteConfirmationTest, SuccessClosesAndReopeningStartsClean) {
    MCPDeleteConfirmation c;
    int changes = 0;
    ConnectionHolder hold;
    hold += c.signalChanged().connect([&] { ++changes; });
    c.open(entry("a"));
    c.setConfirmText("DELETE");
    c.perform(
        [](const std::string&, const Done&) { return MCPRemoveResult::make(Kind::notFound); });
    c.perform(
        [](const std::string&, const Done&) { return MCPRemoveResult::make(Kind::notFound); });
    EXPECT_EQ(changes, 3) << "the same failure again changes nothing";
    c.perform([](const std::string&, const Done&) { return MCPRemoveResult::make(Kind::success); });
    EXPECT_FALSE(c.isOpen());
    c.dismiss();
    EXPECT_EQ(changes, 4);

    // Reopening for another server clears the typed word and the old error.
    c.open(entry("b"));
    EXPECT_EQ(c.target()->name, "b");
    EXPECT_EQ(c.confirmText(), "");
    EXPECT_FALSE(c.error());
    c.dismiss();
    EXPECT_FALSE(c.isOpen());
}

// The removal runs in the background: the dialog stays open and armed, and
// cannot be closed or started again, until the outcome says what happened.
TEST(MCPDeleteConfirmationTest, StaysOpenAndArmedUntilTheBackgroundOutcome) {
    struct Case {
        MCPRemoveResult outcome;
        bool open;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {
        {MCPRemoveResult::make(Kind::success), false, std::nullopt},
        {MCPRemoveResult::make(Kind::backupFailed, "No space"), true, "Backup failed: No space"},
        {MCPRemoveResult::make(Kind::aborted, "verify failed"), true, "Aborted: verify failed"},
    };
    for (const auto& c : cases) {
        MCPDeleteConfirmation d;
        d.open(entry("srv"));
        d.setConfirmText("DELETE");
        // later keeps the completion callback so the test can answer after perform has returned
        // pending.
        Done later;
        int calls = 0;
        const auto remover = [&](const std::string&, Done done) {
            ++calls;
            later = std::move(done);
            return MCPRemoveResult::make(Kind::pending);
        };
        d.perform(remover);
        EXPECT_TRUE(d.isOpen());
        EXPECT_TRUE(d.isArmed());
        EXPECT_TRUE(d.isRemoving());
        // While a removal is pending, dismiss, open and a second perform are all ignored. The
        // target stays "srv" and the remover runs only once.
        d.dismiss();
        d.open(entry("other"));
        d.perform(remover);
        EXPECT_EQ(calls, 1) << "one removal at a time";
        EXPECT_EQ(d.target()->name, "srv");
        ASSERT_TRUE(later);
        later(c.outcome);
        EXPECT_FALSE(d.isRemoving());
        EXPECT_EQ(d.isOpen(), c.open);
        EXPECT_EQ(d.error(), c.error);
        // Calling the same callback a second time is ignored, so the state set by the first
        // outcome holds.
        later(MCPRemoveResult::make(Kind::success));
        EXPECT_EQ(d.isOpen(), c.open) << "a second answer changes nothing";
    }
}

// The completion callback outlives the dialog here. Calling it after the dialog is destroyed must
// leave the destroyed object alone.
TEST(MCPDeleteConfirmationTest, AnOutcomeAfterTheConfirmationIsGoneIsDropped) {
    Done later;
    {
        MCPDeleteConfirmation d;
        d.open(entry("srv"));
        d.setConfirmText("DELETE");
        d.perform([&](const std::string&, Done done) {
            later = std::move(done);
            return MCPRemoveResult::make(Kind::pending);
        });
    }
    ASSERT_TRUE(later);
    later(MCPRemoveResult::make(Kind::backupFailed, "x")); // must not touch freed memory
}
