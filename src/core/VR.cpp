// Theme accessors over the shared skin manager.
#include "core/VR.h"

#include "core/skins/SkinManager.h"

namespace vantorel::VR {

namespace {

// Looked up on every call rather than kept, so each accessor below reflects a skin switch at once;
// the returned reference belongs to the manager.
const ResolvedSkin& skin() {
    return SkinManager::shared().currentSkin();
}

// Tints by mode, not by skin: dark mode lays white over the background and light mode black, each
// at its own opacity, so one helper serves every overlay below.
RGBA modeOverlay(double darkOpacity, double lightOpacity) {
    return SkinManager::shared().isDark() ? RGBA{1, 1, 1, darkOpacity}
                                          : RGBA{0, 0, 0, lightOpacity};
}

} // namespace

RGBA bg0() {
    return skin().bg0;
}
RGBA bg1() {
    return skin().bg1;
}
RGBA bg2() {
    return skin().bg2;
}
RGBA text0() {
    return skin().text0;
}
RGBA text1() {
    return skin().text1;
}
RGBA text2() {
    return skin().text2;
}
RGBA text3() {
    return skin().text3;
}
RGBA purple() {
    return skin().purple;
}
RGBA teal() {
    return skin().teal;
}
RGBA amber() {
    return skin().amber;
}
RGBA error() {
    return skin().error;
}
RGBA borderWeak() {
    return skin().borderWeak;
}
RGBA borderDefault() {
    return skin().borderDefault;
}
RGBA borderElevated() {
    return skin().borderElevated;
}
// The status dots reuse the skin's accent colours, so they follow a skin change without fields of
// their own.
RGBA dotRunning() {
    return skin().amber;
}
RGBA dotClaude() {
    return skin().teal;
}
RGBA termBg() {
    return skin().termBg;
}
RGBA termFg() {
    return skin().termFg;
}
RGBA termCursor() {
    return skin().termCursor;
}
RGBA termSelection() {
    return skin().termSelection;
}
std::optional<std::vector<RGBA>> termAnsi() {
    return skin().termAnsi;
}
std::vector<RGBA> sessionColors() {
    return skin().sessionColors;
}

RGBA sessionColor(int index) {
    const auto& colors = skin().sessionColors;
    // A skin without session colours falls back to the first default colour instead of indexing an
    // empty list.
    if (colors.empty())
        return ResolvedSkin::defaultSessionColors().front();
    const auto count = static_cast<long long>(colors.size());
    // The remainder is taken in signed 64-bit so a negative index wraps to the end: with 5
    // colours, index -1 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4, the last colour; index 7 gives
    // 2.
    const long long wrapped = ((static_cast<long long>(index) % count) + count) % count;
    return colors[static_cast<size_t>(wrapped)];
}

RGBA monitorBg() {
    return modeOverlay(0.025, 0.025);
}
RGBA overlay3() {
    return modeOverlay(0.03, 0.03);
}
RGBA overlay5() {
    return modeOverlay(0.05, 0.04);
}
RGBA overlay6() {
    return modeOverlay(0.06, 0.05);
}
RGBA overlay8() {
    return modeOverlay(0.08, 0.07);
}
RGBA sidebarBg() {
    return modeOverlay(0.018, 0.025);
}
RGBA sidebarHover() {
    return modeOverlay(0.05, 0.05);
}
RGBA statusBarBg() {
    return modeOverlay(0.015, 0.03);
}
RGBA statusBarBorder() {
    return modeOverlay(0.045, 0.06);
}
RGBA dotIdle() {
    return modeOverlay(0.2, 0.15);
}

const FontSpec& statusBarFont() {
    // A function-local static, built once, so the returned reference stays valid for the program's
    // life.
    static const FontSpec font{"", 10.5, 400};
    return font;
}

} // namespace vantorel::VR
