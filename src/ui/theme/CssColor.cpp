// CSS colour text.
#include "ui/theme/CssColor.h"

#include <cstdio>

namespace vantorel {

std::string cssColor(const RGBA& c) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", static_cast<int>(c.red * 255 + 0.5),
                  static_cast<int>(c.green * 255 + 0.5), static_cast<int>(c.blue * 255 + 0.5),
                  c.alpha);
    return text;
}

} // namespace vantorel
