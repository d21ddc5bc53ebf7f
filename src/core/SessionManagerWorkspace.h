// The menu handlers' view of a window's session manager and the terminal
// registry.
#pragma once

#include "core/SessionManager.h"
#include "core/SessionWorkspace.h"
#include "core/TerminalRegistry.h"

namespace vantorel {

class SessionManagerWorkspace : public SessionWorkspace {
  public:
    // Both must outlive this object; nullptr registry: the shared one.
    explicit SessionManagerWorkspace(SessionManager& manager, TerminalRegistry* registry = nullptr)
        : manager_(manager), registry_(registry ? *registry : TerminalRegistry::shared()) {}

    std::vector<SessionInfo> sessions() const override;
    std::optional<std::string> activeSessionId() const override;
    std::vector<SessionTab> tabs(const std::string& sessionId) const override;
    std::optional<SessionTab> activeTab(const std::string& sessionId) const override;
    void createSession(const std::optional<std::string>& name,
                       const std::optional<std::string>& workingDirectory) override;
    void destroySession(const std::string& sessionId) override;
    void addTab(const TabKind& kind, const std::string& sessionId, bool createdByVantorel) override;
    void selectSession(const std::string& sessionId) override;
    void selectTab(const std::string& tabId, const std::string& sessionId) override;
    // Logs "All sessions saved" or "Failed to save sessions: …"; with no
    // session nothing happens.
    void saveAllSessions() override;
    void pasteText(const std::string& text, const std::string& terminalId) override;

  private:
    SessionManager& manager_;
    TerminalRegistry& registry_;
};

} // namespace vantorel
