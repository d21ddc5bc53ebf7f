// A plain terminal tab: the user's login shell in a themed container,
// started in the tab's directory, wired to the session manager and registered.
#pragma once

#include "core/terminal/TerminalTabServices.h"
#include "models/TerminalSession.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class StageContainerView;
class VteTerminalView;

struct TerminalHostView {
    std::shared_ptr<TerminalSession> session;
    std::weak_ptr<TerminalTabServices> sessionManager;
    std::optional<std::string> tabID;
    std::optional<std::string> initialWorkingDirectory;
    std::optional<std::string> startDirectoryNotice = std::nullopt;

    // Builds the tab's container (a managed widget for the tab stage, which
    // keeps it mounted while hidden) and starts the shell; called once.
    StageContainerView* makeView() const;

    static std::vector<std::string> shellEnvironment();

    // Shared by both kinds of tab: tint, container, shell start and start
    // line. The shell starts in directory (with notice shown first), or when
    // none is given, in the session's folder else home. The start font is
    // the monospaced one at startFontSize. Claude Code starts with
    // claudeSessionId as its session id when one is given.
    static StageContainerView*
    makeContainer(const TerminalSession& session, const std::optional<std::string>& directory,
                  const std::optional<std::string>& notice, bool startClaude, double startFontSize,
                  const std::optional<std::string>& claudeSessionId = std::nullopt);
};

} // namespace vantorel
