// Terminal values of the current skin.
// ADAPTER: until the skin manager is on this branch, this serves the built-in
// dark theme's terminal values and session colours.
#include "ui/terminal/TerminalSkinSource.h"

#include <array>

namespace vantorel {

namespace {
std::function<TerminalSkinValues()>& override() {
    static std::function<TerminalSkinValues()> fn;
    return fn;
}
} // namespace

void TerminalSkinSource::setOverrideForTesting(std::function<TerminalSkinValues()> values) {
    override() = std::move(values);
}

TerminalSkinValues TerminalSkinSource::current() {
    if (override())
        return override()();
    TerminalSkinValues s;
    s.termBg = {10 / 255.0, 10 / 255.0, 15 / 255.0, 1};
    s.termFg = {1, 1, 1, 0.85};
    s.termCursor = {0, 212 / 255.0, 182 / 255.0, 1};
    s.termSelection = {124 / 255.0, 77 / 255.0, 1, 0.3};
    return s;
}

RGBA TerminalSkinSource::sessionColor(int colorIndex) {
    static const std::array<const char*, 10> colors{"#7c4dff", "#00d4b6", "#f5a623", "#ff6b6b",
                                                    "#64b5f6", "#4cd97b", "#ff8a65", "#ba68c8",
                                                    "#4dd0e1", "#ffd54f"};
    const int n = static_cast<int>(colors.size());
    return colorFromHex(colors[static_cast<std::size_t>(((colorIndex % n) + n) % n)]);
}

} // namespace vantorel
