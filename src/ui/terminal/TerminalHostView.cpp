// Terminal tab host.
#include "ui/terminal/TerminalHostView.h"

#include "core/TerminalRegistry.h"
#include "core/VRLog.h"
#include "core/terminal/ShellEnvironment.h"
#include "core/terminal/ShellLaunch.h"
#include "core/terminal/TerminalAppearance.h"
#include "core/terminal/TerminalCoordinator.h"
#include "preferences/VantorelConfig.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalSkinSource.h"

#include <gtkmm/object.h>

namespace vantorel {

std::vector<std::string> TerminalHostView::shellEnvironment() {
    return ShellEnvironment::current();
}

StageContainerView* TerminalHostView::makeContainer(const TerminalSession& session,
                                                    const std::optional<std::string>& directory,
                                                    bool startClaude, double startFontSize) {
    auto* container =
        Gtk::make_managed<StageContainerView>(TerminalSkinSource::sessionColor(session.colorIndex));
    const auto& terminal = container->terminal();
    terminal->setFont({}, TerminalAppearance::clampedFontSize(startFontSize));

    const std::string dir = directory.value_or(session.workingDirectory);
    auto line = ShellLaunch::startLine(dir, startClaude);
    std::optional<std::string> startText;
    if (line) {
        startText = *line;
    } else {
        VRLog::error("Refused to type a start directory holding control characters");
        terminal->showNotice("Vantorel did not enter the session's directory: its name holds "
                             "control characters.");
    }
    const std::string shell = ShellLaunch::executable(session.shellPath);
    if (shell != session.shellPath)
        VRLog::info("Shell " + session.shellPath + " is not available; starting " + shell);
    terminal->spawn(ShellLaunch::arguments(shell), shellEnvironment(), std::move(startText));
    return container;
}

StageContainerView* TerminalHostView::makeView() const {
    auto* container = makeContainer(*session, initialWorkingDirectory, false,
                                    VantorelConfig::load().terminalFontSize);
    auto coordinator = std::make_shared<TerminalCoordinator>(session);
    coordinator->tabID = tabID;
    const std::string sessionID = session->id;
    auto manager = sessionManager;
    coordinator->onClaudeDetected = [manager, sessionID](const std::string& tab, bool detected) {
        if (auto m = manager.lock())
            m->setClaudeDetected(tab, sessionID, detected);
    };
    coordinator->onTabWorkingDirectory = [manager](const std::string& tab, const std::string& dir) {
        if (auto m = manager.lock())
            m->setTabWorkingDirectory(tab, dir);
    };
    coordinator->onSessionChanged = [manager](const TerminalSession& s) {
        if (auto m = manager.lock())
            m->sessionDidChange(s);
    };
    const auto& terminal = container->terminal();
    terminal->setCallbacks({
        [coordinator](const std::string& t) { coordinator->titleChanged(t); },
        [coordinator](const std::optional<std::string>& d) { coordinator->directoryReported(d); },
        [coordinator](int c, int r) { coordinator->sizeChanged(c, r); },
        [coordinator](std::optional<int> code) { coordinator->processEnded(code); },
    });
    if (tabID)
        TerminalRegistry::shared().registerTerminal(*tabID, terminal);
    TerminalRegistry::shared().registerTerminal(session->id, terminal);
    return container;
}

} // namespace vantorel
