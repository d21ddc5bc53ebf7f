// The theme every view reads: each member looks at the shared skin manager's
// current skin or mode at the moment of the call and is never cached.
#pragma once

#include "core/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel::VR {

RGBA bg0();
RGBA bg1();
RGBA bg2();
RGBA text0();
RGBA text1();
RGBA text2();
RGBA text3();
RGBA purple();
RGBA teal();
RGBA amber();
RGBA error();
RGBA borderWeak();
RGBA borderDefault();
RGBA borderElevated();
RGBA dotRunning();
RGBA dotClaude();
RGBA termBg();
RGBA termFg();
RGBA termCursor();
RGBA termSelection();
std::optional<std::vector<RGBA>> termAnsi();
std::vector<RGBA> sessionColors();
// The entry at index modulo the number of session colours; negative indices
// wrap the same way.
RGBA sessionColor(int index);

// White in dark mode, black in light mode, at the member's opacity.
RGBA monitorBg();
RGBA overlay3();
RGBA overlay5();
RGBA overlay6();
RGBA overlay8();
RGBA sidebarBg();
RGBA sidebarHover();
RGBA statusBarBg();
RGBA statusBarBorder();
RGBA dotIdle();

// A font as the interface builds it; an empty family means the system font.
struct FontSpec {
    std::string family;
    double size = 0;
    int weight = 400;
};
// The status bar's font: the system font at 10.5 px, regular weight.
const FontSpec& statusBarFont();

} // namespace vantorel::VR
