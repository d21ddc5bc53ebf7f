// Which tab views the stage holds and which one shows.
#include "core/shell/StagePlan.h"

#include <set>

namespace vantorel {

// Example: sessions A (tabs t1, t2, active tab t2) and B (tab t3), with A active, give entries t1,
// t2, t3 and visibleTabId t2. With no active session the same entries come back and no tab is
// visible.
StagePlan StagePlan::make(const std::vector<Session>& sessions,
                          const std::optional<std::string>& activeSessionId) {
    StagePlan plan;
    // A list whose sessions hold no tabs still counts as non-empty here, so the stage is blank
    // rather than showing the empty state.
    plan.showEmptyState = sessions.empty();
    for (const auto& session : sessions) {
        const bool active = activeSessionId && *activeSessionId == session.id;
        for (const auto& tab : session.tabs) {
            plan.entries.push_back({session.id, tab});
            if (active && session.activeTabId && *session.activeTabId == tab.id)
                plan.visibleTabId = tab.id;
        }
    }
    return plan;
}

// Example: mounted {t1: one kind, t9: any kind} against a plan of t1 with another kind plus t2
// gives add [t1, t2] and remove [t1, t9]. A tab whose kind changed appears in both lists.
StagePlan::Changes StagePlan::changesFrom(const std::map<std::string, TabKind>& mounted) const {
    Changes changes;
    std::set<std::string> planned;
    for (const auto& entry : entries) {
        planned.insert(entry.tab.id);
        const auto it = mounted.find(entry.tab.id);
        if (it == mounted.end()) {
            changes.add.push_back(entry);
        } else if (!(it->second == entry.tab.kind)) {
            changes.remove.push_back(entry.tab.id);
            changes.add.push_back(entry);
        }
    }
    // Stale views are listed after the kind changes, in tab id order because mounted is a sorted
    // map.
    for (const auto& [id, kind] : mounted)
        if (!planned.count(id))
            changes.remove.push_back(id);
    return changes;
}

} // namespace vantorel
