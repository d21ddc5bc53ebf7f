// The tab bar's title row: where the active tab works, in a short form, and
// what runs in it.
#pragma once

#include "core/tabbar/ProcessLabel.h"

#include <functional>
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
    // The program in the foreground of a tab's terminal, when it runs.
    using ProgramLookup = std::function<std::optional<std::string>(const std::string& tabID)>;

    // Empty without an active session or active tab. The directory is the
    // folder of a document tied to a file, the one the tab's terminal
    // reported last, else the session's own. A
    // terminal tab names its foreground program, else the session's shell.
    static std::optional<Content>
    content(const SessionManager& manager,
            const std::optional<ProcessLabel::MonitorReading>& monitor,
            const ProgramLookup& foregroundProgram = {});
};

} // namespace vantorel
