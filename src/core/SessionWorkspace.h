// What the menu handlers need of the window's sessions and terminals: one
// interface, so the handlers' rules are tested without a display and the
// window binds them to its session manager and terminal registry.
#pragma once

#include "models/SessionTab.h"
#include "models/TabKind.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SessionWorkspace {
  public:
    struct SessionInfo {
        std::string id;
        std::string workingDirectory;
    };

    virtual ~SessionWorkspace() = default;

    // Sessions in the manager's order.
    virtual std::vector<SessionInfo> sessions() const = 0;
    virtual std::optional<std::string> activeSessionId() const = 0;
    virtual std::vector<SessionTab> tabs(const std::string& sessionId) const = 0;
    virtual std::optional<SessionTab> activeTab(const std::string& sessionId) const = 0;

    // Absent name and folder: the manager chooses its defaults.
    virtual void createSession(const std::optional<std::string>& name,
                               const std::optional<std::string>& workingDirectory) = 0;
    virtual void destroySession(const std::string& sessionId) = 0;
    // The new tab becomes the session's active tab.
    virtual void addTab(const TabKind& kind, const std::string& sessionId,
                        bool createdByVantorel) = 0;
    virtual void selectSession(const std::string& sessionId) = 0;
    virtual void selectTab(const std::string& tabId, const std::string& sessionId) = 0;

    // Saves the session store; the outcome is logged, never shown.
    virtual void saveAllSessions() = 0;
    // Types text into the terminal registered under id; nothing when none is.
    virtual void pasteText(const std::string& text, const std::string& terminalId) = 0;
};

} // namespace vantorel
