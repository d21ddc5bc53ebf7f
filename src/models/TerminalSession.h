// The persisted session record: the only type kept in the session store.
#pragma once

#include "models/SessionTab.h"

#include <string>

namespace vantorel {

struct TerminalSession {
    std::string id;
    std::string name;
    std::string workingDirectory;
    std::string shellPath;
    TimePoint createdAt;
    TimePoint lastActivity;
    int colorIndex = 0;

    TerminalSession() = default;
    // A new record: random id, both dates read from the clock (in that order).
    TerminalSession(std::string name, std::string workingDirectory, std::string shellPath,
                    int colorIndex);
};

} // namespace vantorel
