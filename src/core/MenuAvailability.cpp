// The rule each menu command follows to be enabled.
#include "core/MenuAvailability.h"

namespace vantorel {

namespace {

using Case = TabKind::Case;
using Flag = AppActions::Flag;
using WindowCommand = MenuCommands::WindowCommand;

bool isIn(const std::optional<Case>& front, std::initializer_list<Case> kinds) {
    if (!front)
        return false;
    for (Case kind : kinds)
        if (*front == kind)
            return true;
    return false;
}

bool canActOnFront(WindowCommand command, const MenuAvailability::Context& c) {
    using TextFocus = MenuAvailability::TextFocus;
    const bool terminal = isIn(c.front, {Case::terminal, Case::claudeCode});
    const bool document = isIn(c.front, {Case::markdown, Case::json});
    switch (command) {
    // Copy and Select All work without a selection as the terminal's own
    // keys do: Ctrl+Shift+C must never reach a shell as Ctrl+C.
    case WindowCommand::copy:
    case WindowCommand::selectAll:
        return terminal || document || c.textFocus != TextFocus::none;
    case WindowCommand::paste:
        return terminal || (document && c.documentTakesEdits) || c.textFocus == TextFocus::editable;
    case WindowCommand::clearScreen:
        return terminal;
    // They type into Claude Code or show its panel: there must be one.
    case WindowCommand::commandPalette:
    case WindowCommand::activityLog:
    case WindowCommand::skills:
        return c.front == Case::claudeCode || (c.front == Case::terminal && c.claudeDetected);
    case WindowCommand::quit:
        return true;
    }
    return true;
}

bool canActOnFlag(Flag flag, const MenuAvailability::Context& c) {
    const bool document = isIn(c.front, {Case::markdown, Case::json});
    switch (flag) {
    case Flag::closeSession:
    case Flag::closeAll:
    case Flag::saveSessions:
        return c.hasSession;
    // A settings editor saves through its own bar; a document still
    // loading or shown read-only has nothing the editor would write.
    case Flag::saveFile:
        return document && c.documentTakesEdits;
    case Flag::renameFile:
        return document;
    // Open File and New Session make the session they need.
    case Flag::newSession:
    case Flag::openFile:
    case Flag::showAbout:
    case Flag::showHelp:
    case Flag::showSettings:
        return true;
    }
    return true;
}

} // namespace

bool MenuAvailability::canAct(const MenuCommands::Command& command, const Context& context) {
    if (command.windowCommand)
        return canActOnFront(*command.windowCommand, context);
    if (command.flag)
        return canActOnFlag(*command.flag, context);
    // Opening a settings file (in a new session when needed) or a web page.
    return true;
}

} // namespace vantorel
