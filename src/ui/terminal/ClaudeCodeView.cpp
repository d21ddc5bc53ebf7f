// Claude Code tab.
#include "ui/terminal/ClaudeCodeView.h"

#include "core/TerminalRegistry.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/terminal/ClaudeCodeCoordinator.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalHostView.h"

namespace vantorel {

// Builds the tab's terminal container and wires a coordinator to the terminal's events. The
// terminal is registered under the tab's id before the container is returned.
StageContainerView* ClaudeCodeView::makeView() const {
    // The tab names the session, so the panel knows its transcript by name.
    auto* container = TerminalHostView::makeContainer(*session, initialWorkingDirectory,
                                                      startDirectoryNotice, true, kStartFontSize,
                                                      TabTranscriptFinder::sessionIdForTab(tabID));
    const auto& terminal = container->terminal();

    // The coordinator is owned jointly by the four terminal callbacks. It lives as long as the
    // terminal keeps them.
    auto coordinator = std::make_shared<ClaudeCodeCoordinator>(session);
    coordinator->tabID = tabID;
    // The manager is held weakly, so callbacks never keep it alive. Once it is gone, lock fails
    // and the working-directory and close requests do nothing.
    std::weak_ptr<TerminalTabServices> weakManager = sessionManager;
    coordinator->onTabWorkingDirectory = [weakManager](const std::string& tab,
                                                       const std::string& dir) {
        if (auto m = weakManager.lock())
            m->setTabWorkingDirectory(tab, dir);
    };
    // Weak as well: the terminal may outlive the window and its manager.
    coordinator->onClaudeExited = [weakManager](const std::string& tab) {
        if (auto m = weakManager.lock())
            m->closeTab(tab);
    };
    std::weak_ptr<VteTerminalView> weakTerminal = terminal;
    // Reports false once the terminal has been destroyed, and otherwise asks whether kProgram is
    // the foreground process.
    coordinator->isClaudeStillRunning = [weakTerminal] {
        auto t = weakTerminal.lock();
        return t && t->foregroundRuns(kProgram);
    };
    // The four handlers are given by position: title, directory, size, then process end.
    // Reordering them would route events to the wrong coordinator method.
    terminal->setCallbacks({
        [coordinator](const std::string& t) { coordinator->titleChanged(t); },
        [coordinator](const std::optional<std::string>& d) { coordinator->directoryReported(d); },
        [coordinator](int c, int r) { coordinator->sizeChanged(c, r); },
        [coordinator](std::optional<int> code) { coordinator->processEnded(code); },
    });
    // The terminal is registered under tabID, the same id the coordinator and transcript lookup
    // use.
    TerminalRegistry::shared().registerTerminal(tabID, terminal);
    return container;
}

} // namespace vantorel
