// The settings editors' style sheet, built from the current skin's colours
// and rebuilt whenever the skin or the mode changes.
#pragma once

#include <string>

namespace vantorel {

class SettingsStyle {
  public:
    // Loads the sheet for the default display once; later calls do nothing.
    static void install();
    // The sheet for the current skin (exposed for tests).
    static std::string css();
};

} // namespace vantorel
