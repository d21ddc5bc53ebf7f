// The one table from the symbol names the models use to the freedesktop
// (Adwaita) icon names the views load.
#pragma once

#include <string>

namespace vantorel {

// The icon theme name for a symbol name; a generic document icon for a
// symbol the table does not know.
std::string symbolIconName(const std::string& symbol);

} // namespace vantorel
