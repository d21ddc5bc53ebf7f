// The tab bar's title row: where the active tab works, in a short form, and
// what runs in it.
#pragma once

#include "core/tabbar/ProcessLabel.h"

#include <optional>
#include <string>

namespace vantorel {

class SessionManager;

class TitleBreadcrumb {
  public:
    // The path with the home folder as "~" (a plain text prefix test); from
    // three pieces on, only the last two joined by "/".
    static std::string shortBreadcrumb(const std::string& path);

    struct Content {
        std::string breadcrumb;
        ProcessLabel label;
        friend bool operator==(const Content&, const Content&) = default;
    };
    // Empty without an active session or active tab. The directory is the
    // one the tab's terminal reported last, else the session's own.
    static std::optional<Content>
    content(const SessionManager& manager,
            const std::optional<ProcessLabel::MonitorReading>& monitor);
};

} // namespace vantorel
