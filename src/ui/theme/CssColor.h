// Colours written for GTK style sheets.
#pragma once

#include "core/Color.h"

#include <string>

namespace vantorel {

// "rgba(r,g,b,a)" with 0-255 channels, keeping the colour's opacity.
std::string cssColor(const RGBA& color);

} // namespace vantorel
