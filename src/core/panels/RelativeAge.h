// The short age a session card shows for its last activity ("now", "5m").
#pragma once

#include "models/SessionTab.h"

#include <string>

namespace vantorel::RelativeAge {

// Whole minutes, hours or days since the date, truncated; anything under a
// minute, a date in the future included, is "now".
std::string text(TimePoint date, TimePoint now);

} // namespace vantorel::RelativeAge
