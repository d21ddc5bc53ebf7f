// The bottom drawer's header for each mode: a symbol name and a title.
#pragma once

#include "models/BottomDrawerMode.h"

#include <string>

namespace vantorel {

struct DrawerHeader {
    std::string symbol;
    std::string title;

    // A server's detail is titled with the name it was opened for, known to
    // the registry or not.
    static DrawerHeader forMode(const BottomDrawerMode& mode);

    friend bool operator==(const DrawerHeader&, const DrawerHeader&) = default;
};

} // namespace vantorel
