// Colour to hex text.
#include "core/settings/ColorPaletteRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel {

// NaN is unordered, so clamp would not bound it; it becomes 0. Otherwise 0.5 gives 127.5,
// truncated to 127, written "7f".
std::string ColorPaletteRules::toHex(const RGBA& color) {
    const auto byte = [](double component) {
        if (std::isnan(component))
            return 0;
        return static_cast<int>(std::clamp(component, 0.0, 1.0) * 255.0);
    };
    // Room for "#", six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(color.red), byte(color.green),
                  byte(color.blue));
    return text;
}

} // namespace vantorel
