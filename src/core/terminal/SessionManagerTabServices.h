// Terminal tabs' requests carried out by the session manager. Whoever owns
// the manager owns this object alongside it; tabs hold it weakly, so a tab
// that outlives the manager asks nothing.
#pragma once

#include "core/terminal/TerminalTabServices.h"

namespace vantorel {

class SessionManager;

class SessionManagerTabServices : public TerminalTabServices {
  public:
    explicit SessionManagerTabServices(SessionManager& manager) : manager_(manager) {}

    void setTabWorkingDirectory(const std::string& tabID, const std::string& directory) override;
    void setClaudeDetected(const std::string& tabID, const std::string& sessionID,
                           bool detected) override;
    void sessionDidChange(const TerminalSession& session) override;
    // The first session, in the manager's order, holding the tab closes it.
    void closeTab(const std::string& tabID) override;

  private:
    SessionManager& manager_;
};

} // namespace vantorel
