// The main window's look in CSS: backgrounds, the session tint of the centre
// column and the information panel, and the 0.15 s pane transitions.
#pragma once

#include "core/Color.h"

#include <optional>

namespace vantorel {

class ShellTheme {
  public:
    // Colours the window reads, from the current skin and mode.
    struct Palette {
        RGBA bg0;
        RGBA bg1;
        RGBA borderWeak;
        RGBA text2;
        RGBA text3;
        RGBA warning;
        RGBA sessionColor(int colorIndex) const;
        bool isDark = true;
        // Whether the toolkit's dark variant reads on the window background;
        // follows the background rather than the mode.
        bool prefersDarkToolkit() const;
    };
    // Backgrounds below this luminance take the toolkit's dark variant: the
    // point where black and white text have equal contrast.
    static constexpr double kDarkBackgroundLuminance = 0.179;
    static Palette palette();

    // Loads the window's style sheet for the default display (once) and
    // lets the skin manager repaint it.
    static void install();
    // Re-reads the current skin and mode into the style sheet.
    static void applyCurrentSkin();
    // Whether the toolkit's own widgets draw in their dark variant now.
    static bool toolkitVariantIsDark();
    // The session colour shown over the centre column and panel; none
    // leaves the plain background.
    static void setSessionTint(std::optional<RGBA> color);
};

} // namespace vantorel
