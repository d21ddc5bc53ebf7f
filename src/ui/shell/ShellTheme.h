// The main window's look in CSS: backgrounds, the session tint of the centre
// column and the information panel, and the 0.15 s pane transitions.
#pragma once

#include "core/Color.h"

#include <optional>

namespace vantorel {

class ShellTheme {
  public:
    // Colours the window reads. STAND-IN values until the skin manager and
    // its theme namespace land; then they come from the current skin.
    struct Palette {
        RGBA bg0;
        RGBA bg1;
        RGBA borderWeak;
        RGBA text2;
        RGBA text3;
        RGBA sessionColor(int colorIndex) const;
        bool isDark = true;
    };
    static Palette palette();

    // Loads the window's style sheet for the default display (once).
    static void install();
    // The session colour shown over the centre column and panel; none
    // leaves the plain background.
    static void setSessionTint(std::optional<RGBA> color);
};

} // namespace vantorel
