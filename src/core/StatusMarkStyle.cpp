// Colours of the small status marks and the pulse of an active indicator.
#include "core/StatusMarkStyle.h"

#include "core/VR.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
constexpr double kGlowRadius = 3;
constexpr double kRunningGlowOpacity = 0.5;
constexpr double kClaudeGlowOpacity = 0.6;
const RGBA kClear{0, 0, 0, 0};

double easeInOut(double t) {
    // Quadratic ease over t in [0, 1], symmetric about 0.5: t = 0.25 gives 0.125 and t = 0.75
    // gives 1 - 0.25 / 2 = 0.875.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}
} // namespace

StatusMarkStyle::Dot StatusMarkStyle::dot(DotState state, std::optional<RGBA> customColor) {
    Dot d;
    switch (state) {
    case DotState::idle:
        d.fill = VR::dotIdle();
        d.glow = kClear;
        break;
    case DotState::running:
        d.fill = VR::dotRunning();
        d.glow = VR::amber().withAlpha(kRunningGlowOpacity);
        d.glowRadius = kGlowRadius;
        break;
    case DotState::claudeActive:
        d.fill = VR::dotClaude();
        d.glow = VR::teal().withAlpha(kClaudeGlowOpacity);
        d.glowRadius = kGlowRadius;
        break;
    case DotState::ready:
        d.fill = VR::text2();
        d.glow = kClear;
        break;
    }
    // Applied after the switch, so it replaces the state's fill while the glow and radius keep the
    // state's values.
    if (customColor)
        d.fill = *customColor;
    return d;
}

RGBA StatusMarkStyle::pillColor(const ClaudeSessionState::Status& status,
                                const RGBA& sessionColor) {
    using Kind = ClaudeSessionState::Status::Kind;
    // Any kind not listed as Thinking, ToolCall, Writing or WaitingForInput falls through to text2
    // after the switch.
    switch (status.kind()) {
    case Kind::Thinking:
    case Kind::ToolCall:
    case Kind::Writing:
        return sessionColor;
    case Kind::WaitingForInput:
        return VR::amber();
    case Kind::Idle:
    case Kind::Done:
        break;
    }
    return VR::text2();
}

std::string StatusMarkStyle::rankHelpText(int64_t score, const RankTier& tier) {
    return std::to_string(score) + " XP \u2014 " + tier.displayName();
}

StatusMarkStyle::Pulse StatusMarkStyle::pulseAt(double seconds) {
    // The negated test also catches zero, negative times and NaN, all of which give the normal
    // look.
    if (!(seconds > 0))
        return {};
    // Folding the time into a rise and fall: at 1.5 s, cycle is 1.5, t is 0.5 and e is 0.5, so
    // scale is 1.15 and opacity is 0.85.
    const double cycle = std::fmod(seconds, 2 * kPulseSeconds);
    const double t = cycle <= kPulseSeconds ? cycle : 2 * kPulseSeconds - cycle;
    const double e = easeInOut(t / kPulseSeconds);
    return {1 + (kPulseScale - 1) * e, 1 - (1 - kPulseOpacity) * e};
}

double StatusMarkStyle::pulseSecondsAt(double scale) {
    // Maps a scale back to its eased fraction, clamped to [0, 1]; scale 1.15 gives e = 0.5, then t
    // = 1 - sqrt(1) / 2 = 0.5, which is 0.5 s.
    const double e = std::clamp((scale - 1) / (kPulseScale - 1), 0.0, 1.0);
    // The inverse of the ease-in-out on each of its halves.
    const double t = e < 0.5 ? std::sqrt(e / 2) : 1 - std::sqrt(2 * (1 - e)) / 2;
    return t * kPulseSeconds;
}

StatusMarkStyle::Pulse StatusMarkStyle::steppedLook(Pulse look, int steps) {
    // A step count of zero or less leaves the look as given.
    if (steps <= 0)
        return look;
    const auto step = [steps](double value, double pulsed) {
        // The look's share of the way from 1 to the pulsed value, rounded to the nearest step:
        // with 4 steps, scale 1.2 gives 0.667 × 4 rounded to 3, so share 0.75 and scale 1.225.
        const double share = std::round((value - 1) / (pulsed - 1) * steps) / steps;
        return 1 + (pulsed - 1) * share;
    };
    return {step(look.scale, kPulseScale), step(look.opacity, kPulseOpacity)};
}

StatusMarkStyle::Pulse StatusMarkStyle::settleAt(Pulse from, double seconds) {
    // At or past the settle time, and for NaN, the normal look is returned.
    if (!(seconds < kSettleSeconds))
        return {};
    // Negative times are clamped to zero, so they return `from` unchanged.
    const double e = easeInOut(std::max(seconds, 0.0) / kSettleSeconds);
    return {from.scale + (1 - from.scale) * e, from.opacity + (1 - from.opacity) * e};
}

} // namespace vantorel
