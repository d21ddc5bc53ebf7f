// The tab stage's content: every tab of every session stays mounted, and at
// most one (the active session's active tab) is visible. The plan also says
// how a stage that already holds some tab views must change to match it.
#pragma once

#include "models/SessionTab.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct StagePlan {
    // One session as the stage reads it from the session manager.
    struct Session {
        std::string id;
        std::vector<SessionTab> tabs;
        std::optional<std::string> activeTabId;
    };
    struct Entry {
        std::string sessionId;
        SessionTab tab;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    struct Changes {
        std::vector<Entry> add;          // in stage order
        std::vector<std::string> remove; // tab ids
    };

    // True only when there are no sessions at all.
    bool showEmptyState = true;
    // Every tab of every session, sessions in list order, tabs in tab order.
    std::vector<Entry> entries;
    // Absent when no session is active or the active one has no active tab
    // (or names a tab it does not hold): the stage is then blank.
    std::optional<std::string> visibleTabId;

    static StagePlan make(const std::vector<Session>& sessions,
                          const std::optional<std::string>& activeSessionId);

    // mounted: the kind each mounted view was built for, by tab id. A view
    // whose tab left the plan, or whose tab now has another kind, goes; a tab
    // without a view gets one. Every other view stays as it is.
    Changes changesFrom(const std::map<std::string, TabKind>& mounted) const;
};

} // namespace vantorel
