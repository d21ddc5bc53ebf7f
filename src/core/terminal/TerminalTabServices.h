// What terminal and Claude Code tabs ask of the session manager: record a
// tab's reported directory, flag Claude Code, publish a record the callbacks
// wrote, close a tab by id.
#pragma once

#include "models/TerminalSession.h"

#include <string>

namespace vantorel {

class TerminalTabServices {
  public:
    virtual ~TerminalTabServices() = default;
    virtual void setTabWorkingDirectory(const std::string& tabID, const std::string& directory) = 0;
    virtual void setClaudeDetected(const std::string& tabID, const std::string& sessionID,
                                   bool detected) = 0;
    virtual void sessionDidChange(const TerminalSession& session) = 0;
    // Closes the tab in the first session holding it; an unknown id is ignored.
    virtual void closeTab(const std::string& tabID) = 0;
};

} // namespace vantorel
