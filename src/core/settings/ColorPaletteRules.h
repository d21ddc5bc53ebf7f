// The colour palette control's rules: the text a picked colour is stored as,
// and which swatch holds the picker.
#pragma once

#include "core/Color.h"

#include <optional>
#include <string>

namespace vantorel {

class ColorPaletteRules {
  public:
    // "#rrggbb" in lower case, each component times 255 truncated; alpha is
    // ignored and components outside 0..1 are clamped.
    static std::string toHex(const RGBA& color);
    // A click on swatch `index` opens its picker, or closes it when open.
    static std::optional<int> tapped(std::optional<int> editIndex, int index) {
        return editIndex == index ? std::nullopt : std::optional<int>(index);
    }
};

} // namespace vantorel
