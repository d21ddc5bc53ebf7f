// The system symbol names the models and views use, mapped to freedesktop
// (Adwaita) icon names.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

class SymbolIcons {
  public:
    // The icon name for a symbol; a generic symbolic icon for unknown ones.
    static std::string iconName(std::string_view symbol);
};

} // namespace vantorel
