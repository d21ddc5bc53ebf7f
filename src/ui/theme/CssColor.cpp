// CSS colour text.
#include "ui/theme/CssColor.h"

#include "ui/status/WidgetCss.h"

namespace vantorel {

// Through the locale-independent writer: printf would write a decimal comma
// for the alpha under some locales, and CSS would drop the colour.
std::string cssColor(const RGBA& c) {
    return WidgetCss::color(c);
}

} // namespace vantorel
