// Colours of the small status marks (status dot, Claude status pill, rank
// badge), read from the current skin at the moment of the call, and the
// pulse of an active indicator.
#pragma once

#include "core/Color.h"
#include "core/RankTier.h"
#include "core/claude/ClaudeSessionState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

class StatusMarkStyle {
  public:
    enum class DotState { idle, running, claudeActive, ready };

    struct Dot {
        RGBA fill;
        RGBA glow;
        double glowRadius = 0;
        friend bool operator==(const Dot&, const Dot&) = default;
    };
    // A custom colour changes the fill only; the glow always follows the state.
    static Dot dot(DotState state, std::optional<RGBA> customColor = std::nullopt);

    // The word's and badge's colour of a Claude Code tab's status pill.
    static RGBA pillColor(const ClaudeSessionState::Status& status, const RGBA& sessionColor);

    // "400 XP — Circuit III".
    static std::string rankHelpText(int64_t score, const RankTier& tier);

    // The pulse of an active indicator: one second from normal to pulsed
    // look, ease-in-out, then back, for ever. `seconds` since the pulse began.
    struct Pulse {
        double scale = 1;
        double opacity = 1;
    };
    static constexpr double kPulseSeconds = 1.0;
    static constexpr double kPulseScale = 1.3;
    static constexpr double kPulseOpacity = 0.7;
    static Pulse pulseAt(double seconds);
    // The time in the first, growing half of a swing at which it has
    // grown to `scale`: where a swing picks up a dot that is still settling.
    static double pulseSecondsAt(double scale);
    // A pulse that stops settles from the look it had to the normal one,
    // ease-in-out, in the toolkit's usual short animation.
    static constexpr double kSettleSeconds = 0.35;
    static Pulse settleAt(Pulse from, double seconds);
    // The look on the nearest of `steps` even steps between the normal and
    // the pulsed look, each of size and opacity apart: both ends are steps,
    // so a swing shown in steps still reaches its full size and fades fully.
    static Pulse steppedLook(Pulse look, int steps);
};

} // namespace vantorel
