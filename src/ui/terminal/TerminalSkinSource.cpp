// Terminal values of the current skin, read at the moment of the call.
#include "ui/terminal/TerminalSkinSource.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"

namespace vantorel {

namespace {
std::function<TerminalSkinValues()>& override() {
    // The function stays empty until a test installs one.
    static std::function<TerminalSkinValues()> fn;
    return fn;
}
} // namespace

void TerminalSkinSource::setOverrideForTesting(std::function<TerminalSkinValues()> values) {
    override() = std::move(values);
}

TerminalSkinValues TerminalSkinSource::current() {
    // When an override is set, its values are returned whole and the skin is not read at all.
    if (override())
        return override()();
    // Fields are copied from the current skin on every call, so the values follow a skin switch
    // without any caching.
    const ResolvedSkin& skin = SkinManager::shared().currentSkin();
    TerminalSkinValues s;
    s.termBg = skin.termBg;
    s.termFg = skin.termFg;
    s.termCursor = skin.termCursor;
    s.termSelection = skin.termSelection;
    s.termAnsi = skin.termAnsi;
    s.terminalFontName = skin.terminalFontName;
    s.terminalFontSize = skin.terminalFontSize;
    s.scanlines = skin.scanlines;
    s.scanlineOpacity = skin.scanlineOpacity;
    return s;
}

RGBA TerminalSkinSource::sessionColor(int colorIndex) {
    // This forwards straight to VR::sessionColor.
    return VR::sessionColor(colorIndex);
}

} // namespace vantorel
