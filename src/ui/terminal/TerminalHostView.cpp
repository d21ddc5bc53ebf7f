// Terminal tab host.
#include "ui/terminal/TerminalHostView.h"

#include "core/TerminalRegistry.h"
#include "base/VRLog.h"
#include "core/terminal/ShellEnvironment.h"
#include "core/terminal/ShellLaunch.h"
#include "core/terminal/TerminalAppearance.h"
#include "core/terminal/TerminalCoordinator.h"
#include "platform/SupportPaths.h"
#include "core/config/VantorelConfig.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalSkinSource.h"

#include <gtkmm/object.h>

namespace vantorel {

std::vector<std::string> TerminalHostView::shellEnvironment() {
    // The environment is read afresh on each call.
    return ShellEnvironment::current();
}

StageContainerView* TerminalHostView::makeContainer(const TerminalSession& session,
                                                    const std::optional<std::string>& directory,
                                                    const std::optional<std::string>& notice,
                                                    bool startClaude, double startFontSize,
                                                    const std::optional<std::string>& claudeSessionId) {
    // make_managed hands ownership to the GTK parent the widget is added to. The tint comes from
    // the session's colour index.
    auto* container =
        Gtk::make_managed<StageContainerView>(TerminalSkinSource::sessionColor(session.colorIndex));
    const auto& terminal = container->terminal();
    // The skin's font from the first line on, not only after a theme change.
    terminal->setFont(container->fontFamily(),
                      TerminalAppearance::clampedFontSize(startFontSize));

    // A tab the session manager placed says where; any other starts by the
    // same rule from the session's folder.
    auto start = directory ? ShellLaunch::StartDirectory{*directory, notice}
                           : ShellLaunch::startDirectory(session.workingDirectory,
                                                         SupportPaths::homeDirectory());
    // A notice is printed into the terminal before the shell is spawned. The terminal is also told
    // to report its directory once the spawn finishes.
    if (start.notice) {
        terminal->showNotice(*start.notice);
        terminal->reportDirectoryOnStart();
    }
    // The resolved executable can differ from the session's shell path; the difference is only
    // logged, and the session is not changed.
    const std::string shell = ShellLaunch::executable(session.shellPath);
    if (shell != session.shellPath)
        VRLog::info("Shell " + session.shellPath + " is not available; starting " + shell);
    // Whether a notice was shown is passed on to the start line. An empty result becomes nullopt,
    // so nothing is typed into the shell.
    auto line = ShellLaunch::startLine(startClaude, !start.notice, claudeSessionId);
    terminal->spawn(ShellLaunch::arguments(shell), shellEnvironment(), start.directory,
                    line.empty() ? std::nullopt : std::optional<std::string>(std::move(line)));
    return container;
}

StageContainerView* TerminalHostView::makeView() const {
    // A plain tab never starts Claude Code, takes its font size from the config and passes no
    // Claude session id.
    auto* container = makeContainer(*session, initialWorkingDirectory, startDirectoryNotice, false,
                                    VantorelConfig::load().terminalFontSize);
    // The coordinator is owned only by the terminal callbacks that capture it, so it lives as long
    // as those callbacks do.
    auto coordinator = std::make_shared<TerminalCoordinator>(session);
    coordinator->tabID = tabID;
    const std::string sessionID = session->id;
    // The manager is held weakly. Each callback locks it and does nothing once the manager is
    // gone. sessionID is copied by value, so the lambda keeps no reference into the session.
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
