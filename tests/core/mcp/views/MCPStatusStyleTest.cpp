/*
 * Checks how MCPStatusStyle turns a server entry's status and its on/off switch into a word and
 * colours. Active entries follow their status. Switched-off entries read "off" in text3 whatever
 * their status, yet glows() still reports whether the status is connected.
 */
#include "core/mcp/views/MCPStatusStyle.h"
#include "core/VR.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Sets id and name to the same "s", so only the status and isActive differ between cases.
MCPServerEntry entryWith(MCPStatus status, bool active) {
    MCPServerEntry e;
    e.id = e.name = "s";
    e.status = std::move(status);
    e.isActive = active;
    return e;
}
} // namespace

TEST(MCPStatusStyleTest, ActiveServersFollowTheirStatus) {
    struct Case {
        MCPStatus status;
        std::string word;
        RGBA pageColor, panelDot;
    };
    const RGBA red = colorFromHex("ff6b6b");
    // Each row gives the word, one colour shared by the page text and the panel word, and the
    // panel dot; the dot can differ from the word: connecting dims amber to 0.6 alpha, and idle
    // and unknown get their own dot colours.
    const std::vector<Case> cases = {
        {MCPStatus::connected(), "connected", VR::teal(), VR::teal()},
        {MCPStatus::connecting(), "connecting", VR::amber(), VR::amber().withAlpha(0.6)},
        {MCPStatus::needsAuth(), "needs auth", VR::amber(), VR::amber()},
        {MCPStatus::idle(), "idle", VR::text2(), VR::dotIdle()},
        {MCPStatus::unknown(), "waiting", VR::text2(), VR::text3()},
        {MCPStatus::failed("boom"), "failed", red, red},
    };
    for (const auto& c : cases) {
        const auto e = entryWith(c.status, true);
        SCOPED_TRACE(c.word);
        EXPECT_EQ(MCPStatusStyle::word(e), c.word);
        EXPECT_EQ(MCPStatusStyle::statusColor(e).resolve(), c.pageColor);
        EXPECT_EQ(MCPStatusStyle::panelWordColor(e).resolve(), c.pageColor);
        EXPECT_EQ(MCPStatusStyle::panelDotColor(e).resolve(), c.panelDot);
    }
}

TEST(MCPStatusStyleTest, SwitchedOffServersReadOffButKeepTheConnectedGlow) {
    // The statuses are mixed so that an off entry must ignore them for its word, its colour and
    // its 0.3-alpha dot, while glows() follows isConnected() alone.
    for (const auto& status : {MCPStatus::connected(), MCPStatus::failed("x"), MCPStatus::idle()}) {
        const auto e = entryWith(status, false);
        EXPECT_EQ(MCPStatusStyle::word(e), "off");
        EXPECT_EQ(MCPStatusStyle::statusColor(e).resolve(), VR::text3());
        EXPECT_EQ(MCPStatusStyle::panelDotColor(e).resolve(), VR::text3().withAlpha(0.3));
        EXPECT_EQ(MCPStatusStyle::glows(e), status.isConnected());
    }
    // detailDotColor keeps teal for a connected entry even when it is switched off, and gives
    // amber rather than the red statusColor to an active failed one.
    EXPECT_EQ(MCPStatusStyle::detailDotColor(entryWith(MCPStatus::connected(), false)).resolve(),
              VR::teal());
    EXPECT_EQ(MCPStatusStyle::detailDotColor(entryWith(MCPStatus::failed("x"), true)).resolve(),
              VR::amber());
}
