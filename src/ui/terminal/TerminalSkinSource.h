// Where terminal containers read the current skin's terminal values and the
// session colours.
#pragma once

#include "core/Color.h"
#include "core/terminal/TerminalAppearance.h"

#include <functional>

namespace vantorel {

class TerminalSkinSource {
  public:
    static TerminalSkinValues current();
    // The session colour of the index, wrapping past the list's end.
    static RGBA sessionColor(int colorIndex);

    // Tests install terminal values here; nullptr restores the skin's.
    static void setOverrideForTesting(std::function<TerminalSkinValues()> values);
};

} // namespace vantorel
