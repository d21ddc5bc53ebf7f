// A Claude Code tab: a login shell that starts `claude` in the tab's
// directory and closes the tab once Claude Code has ended.
#pragma once

#include "core/terminal/TerminalTabServices.h"
#include "models/TerminalSession.h"

#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class StageContainerView;

struct ClaudeCodeView {
    std::shared_ptr<TerminalSession> session;
    std::string tabID;
    // Held weakly by the tab's callbacks: whoever owns the manager owns this.
    std::weak_ptr<TerminalTabServices> sessionManager; // may be empty
    std::optional<std::string> initialWorkingDirectory;
    std::optional<std::string> startDirectoryNotice = std::nullopt;

    static constexpr double kStartFontSize = 13.0;
    static constexpr const char* kProgram = "claude";

    StageContainerView* makeView() const;
};

} // namespace vantorel
