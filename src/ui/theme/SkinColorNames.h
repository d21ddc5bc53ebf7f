// The skin's colours by name for style sheets. One sheet for the display
// defines "@vr_teal" and the others from the current skin and mode and is
// rewritten once per switch: a widget whose own CSS names its colours
// follows every switch without being touched or rebuilt.
#pragma once

#include "core/theme/ThemeColor.h"

#include <string>

namespace vantorel::SkinColorNames {

// A colour as CSS: "@vr_teal" or "alpha(@vr_teal, 0.1)" for a theme member,
// "rgba(...)" for a fixed colour or one whose alpha is replaced (which a
// switch leaves as it is).
std::string css(const ThemeColor& color);

// Loads the sheet for the default display once and keeps it current; css()
// calls it.
void install();

} // namespace vantorel::SkinColorNames
