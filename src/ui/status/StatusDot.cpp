// The coloured status dot with its glow.
#include "ui/status/StatusDot.h"

#include "core/skins/SkinManager.h"

namespace vantorel {

// restyle runs now and on every skin change, so the fill and glow are looked up again. setFill and
// setGlow return early on unchanged values, so the kept circle survives and nothing is redrawn.
StatusDot::StatusDot(State state, std::optional<RGBA> customColor, double diameter)
    : IndicatorDot(diameter), state_(state), customColor_(customColor) {
    restyle();
    connections_ += SkinManager::shared().signalChanged().connect([this] { restyle(); });
}

// Only the colours change here; whether the dot pulses is left as it was.
void StatusDot::set(State state, std::optional<RGBA> customColor) {
    state_ = state;
    customColor_ = customColor;
    restyle();
}

void StatusDot::restyle() {
    const auto dot = StatusMarkStyle::dot(state_, customColor_);
    setFill(dot.fill);
    setGlow(dot.glow, dot.glowRadius);
}

} // namespace vantorel
