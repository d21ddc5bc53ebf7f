// The style sheet of the Claude views (information panel, compact status,
// status pill): fonts and skin colours by CSS class, rebuilt on every skin
// or mode change.
#pragma once

#include <string>

namespace vantorel {

class ClaudeViewStyle {
  public:
    // Installs the sheet for the default display once; later calls do nothing.
    static void install();
    static std::string css();
};

} // namespace vantorel
