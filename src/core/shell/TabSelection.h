// Opening an editor or configuration page from a button: select the first
// tab of that kind in the active session, or add one when none exists.
#pragma once

#include "models/SessionTab.h"

#include <string>
#include <vector>

namespace vantorel {

struct TabSelection {
    enum class Action { nothing, select, add };

    Action action = Action::nothing;
    std::string tabId; // select only

    // tabs: the active session's tabs in tab order. A configuration editor
    // matches only a tab with the same target.
    static TabSelection selectOrAdd(bool hasActiveSession, const std::vector<SessionTab>& tabs,
                                    const TabKind& kind);

    friend bool operator==(const TabSelection&, const TabSelection&) = default;
};

} // namespace vantorel
