// Our colours as GDK takes them.
#pragma once

#include "core/Color.h"

#include <gdk/gdk.h>

namespace vantorel {

inline GdkRGBA gdkColor(const RGBA& c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}

} // namespace vantorel
