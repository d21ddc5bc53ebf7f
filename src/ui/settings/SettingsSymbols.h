// The settings editors name icons by their symbol names; this maps each to a
// freedesktop icon name of the icon theme.
#pragma once

#include <string>

namespace vantorel {

class SettingsSymbols {
  public:
    static std::string iconName(const std::string& symbol);
};

} // namespace vantorel
