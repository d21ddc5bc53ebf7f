// Colours of the status marks follow the skin's mode; the pulse swings
// between the normal and the pulsed look.
#include "core/StatusMarkStyle.h"
#include "core/VR.h"
#include "core/skins/SkinManager.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Status = ClaudeSessionState::Status;

namespace {
// SkinManager::shared() is one process-wide instance, so dark mode is restored after every test;
// otherwise the light mode set in DotFillGlowAndRadiusByState would change the colours that later
// tests expect.
class StatusMarkStyleTest : public ::testing::Test {
  protected:
    void TearDown() override { SkinManager::shared().setIsDark(true); }
};
// A transparent glow with radius 0 is how the expectations spell "no glow".
const RGBA kClear{0, 0, 0, 0};
const RGBA kRed{1, 0, 0, 1};
} // namespace

TEST_F(StatusMarkStyleTest, DotFillGlowAndRadiusByState) {
    using S = StatusMarkStyle::DotState;
    EXPECT_EQ(StatusMarkStyle::dot(S::ready), (StatusMarkStyle::Dot{VR::text2(), kClear, 0}));
    EXPECT_EQ(StatusMarkStyle::dot(S::idle), (StatusMarkStyle::Dot{RGBA{1, 1, 1, 0.2}, kClear, 0}));
    EXPECT_EQ(StatusMarkStyle::dot(S::claudeActive),
              (StatusMarkStyle::Dot{VR::dotClaude(), VR::teal().withAlpha(0.6), 3}));
    // A custom colour leaves the state's glow.
    EXPECT_EQ(StatusMarkStyle::dot(S::running, kRed),
              (StatusMarkStyle::Dot{kRed, VR::amber().withAlpha(0.5), 3}));
    SkinManager::shared().setIsDark(false);
    // In light mode the idle fill turns from white at 0.2 alpha to black at 0.15.
    EXPECT_EQ(StatusMarkStyle::dot(S::idle).fill, (RGBA{0, 0, 0, 0.15}));
}

TEST_F(StatusMarkStyleTest, PillColourByStatus) {
    // Active statuses (tool call, thinking, writing) take the caller's colour. Waiting for input
    // is always amber, and idle and done are always text2.
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::toolCall("Bash"), kRed), kRed);
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::thinking(), kRed), kRed);
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::writing(), kRed), kRed);
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::waitingForInput(), kRed), VR::amber());
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::idle(), kRed), VR::text2());
    EXPECT_EQ(StatusMarkStyle::pillColor(Status::done(), kRed), VR::text2());
}

TEST_F(StatusMarkStyleTest, RankHelpText) {
    EXPECT_EQ(StatusMarkStyle::rankHelpText(0, VantorelRanks::tier(0)), "0 XP \u2014 Spark");
    EXPECT_EQ(StatusMarkStyle::rankHelpText(400, VantorelRanks::tier(400)),
              "400 XP \u2014 Circuit III");
}

// The cases trace a linear swing with a 2-second period. Scale rises from 1 to 1.3 at 1 s and
// falls back to 1 at 2 s, and opacity is 2 minus scale. A negative time gives the normal look, not
// the peak that a periodic -1 s would reach.
TEST_F(StatusMarkStyleTest, PulseSwingsBackAndForth) {
    const struct {
        double seconds, scale, opacity;
    } cases[] = {{0, 1, 1}, {0.5, 1.15, 0.85}, {1, 1.3, 0.7}, {1.5, 1.15, 0.85},
                 {2, 1, 1}, {3, 1.3, 0.7},     {-1, 1, 1}};
    for (const auto& c : cases) {
        const auto p = StatusMarkStyle::pulseAt(c.seconds);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.seconds;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-9) << c.seconds;
    }
}

TEST_F(StatusMarkStyleTest, AStoppedPulseSettlesToTheNormalLook) {
    const StatusMarkStyle::Pulse from{1.3, 0.7};
    const struct {
        double seconds, scale, opacity;
    } cases[] = {{-1, 1.3, 0.7}, {0, 1.3, 0.7}, {0.175, 1.15, 0.85}, {0.35, 1, 1}, {5, 1, 1}};
    for (const auto& c : cases) {
        const auto p = StatusMarkStyle::settleAt(from, c.seconds);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.seconds;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-9) << c.seconds;
    }
    // A swing that starts again while the dot settles picks it up where
    // it is, growing.
    for (double seconds : {0.0, 0.1, 0.3, 0.5, 0.7, 0.95, 1.0}) {
        // pulseSecondsAt inverts the rising half of the swing, mapping a scale back to its time in
        // 0 to 1 s.
        const double scale = StatusMarkStyle::pulseAt(seconds).scale;
        EXPECT_NEAR(StatusMarkStyle::pulseSecondsAt(scale), seconds, 1e-6) << seconds;
    }
    // Scales below the normal look clamp to 0, and scales above the peak clamp to kPulseSeconds.
    EXPECT_EQ(StatusMarkStyle::pulseSecondsAt(0.5), 0);
    EXPECT_EQ(StatusMarkStyle::pulseSecondsAt(2), StatusMarkStyle::kPulseSeconds);
    // A settle from halfway for 0.1 s must lie strictly between the normal look and its start.
    const auto halfway = StatusMarkStyle::settleAt({1.15, 0.85}, 0.1);
    EXPECT_GT(halfway.scale, 1);
    EXPECT_LT(halfway.scale, 1.15);
}

TEST_F(StatusMarkStyleTest, ASteppedLookLiesOnTheNearestStepAndKeepsBothEnds) {
    const struct {
        StatusMarkStyle::Pulse look;
        int steps;
        double scale, opacity;
    } cases[] = {
        {{1, 1}, 10, 1, 1},
        {{1.3, 0.7}, 10, 1.3, 0.7},
        // Just short of either end is the end.
        {{1.0149, 0.9851}, 10, 1, 1},
        {{1.2851, 0.7149}, 10, 1.3, 0.7},
        {{1.0151, 0.9849}, 10, 1.03, 0.97},
        {{1.16, 0.84}, 10, 1.15, 0.85},
        // Size and opacity each on their own steps.
        {{1.3, 1}, 10, 1.3, 1},
        {{1.16, 0.84}, 0, 1.16, 0.84},
    };
    // With 10 steps the 1 to 1.3 range moves in steps of 0.03. So 1.0149 rounds to 1, 1.0151 to
    // 1.03, 1.16 to 1.15 and 1.2851 to 1.3. Opacity is rounded on its own steps, and 0 steps
    // leaves the look unchanged.
    for (const auto& c : cases) {
        const auto p = StatusMarkStyle::steppedLook(c.look, c.steps);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.look.scale;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-9) << c.look.opacity;
    }
    // The ends are exactly the normal and the pulsed look.
    EXPECT_EQ(StatusMarkStyle::steppedLook({1.2999, 0.7001}, 10).scale,
              StatusMarkStyle::kPulseScale);
    EXPECT_EQ(StatusMarkStyle::steppedLook({1.0001, 0.9999}, 10).opacity, 1);
}
