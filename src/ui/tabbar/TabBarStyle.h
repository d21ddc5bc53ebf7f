// The tab bar's style sheet, drawn from the current skin and mode and
// repainted when either changes.
#pragma once

#include "core/tabbar/TabStripLayout.h"

#include <string>

namespace vantorel {

class TabBarStyle {
  public:
    // Installs the style sheet for the default display once.
    static void install();
    // The CSS class that paints a text or symbol in the colour.
    static std::string colorClass(TabBarColor color);
    // The CSS class that fills a shape with the colour.
    static std::string fillClass(TabBarColor color);
};

} // namespace vantorel
