// A workspace without sessions, for a window that has no session manager
// bound yet: every request finds nothing to act on.
// TODO(session manager): replaced by the session-manager binding once the
// main window owns its manager.
#pragma once

#include "core/SessionWorkspace.h"

namespace vantorel {

class DetachedWorkspace : public SessionWorkspace {
  public:
    std::vector<SessionInfo> sessions() const override { return {}; }
    std::optional<std::string> activeSessionId() const override { return std::nullopt; }
    std::vector<SessionTab> tabs(const std::string&) const override { return {}; }
    std::optional<SessionTab> activeTab(const std::string&) const override { return std::nullopt; }
    void createSession(const std::optional<std::string>&,
                       const std::optional<std::string>&) override {}
    void destroySession(const std::string&) override {}
    void addTab(const TabKind&, const std::string&, bool) override {}
    void selectSession(const std::string&) override {}
    void selectTab(const std::string&, const std::string&) override {}
    void saveAllSessions() override {}
    void pasteText(const std::string&, const std::string&) override {}
};

} // namespace vantorel
