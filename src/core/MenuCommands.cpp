// The command table. Terminals keep Ctrl+letter for the shell, so the
// desktop's Command key becomes Ctrl+Shift and Shift-Command Ctrl+Shift+Alt.
#include "core/MenuCommands.h"

#include "core/ProductInfo.h"

#include <glib.h>

#include <cctype>
#include <string_view>

namespace vantorel {

using Flag = AppActions::Flag;

// Builds the table once, on the first call, as a function-local static and returns a reference to
// it; since the vector is never changed afterwards, the pointers that find and findByTitle return
// stay valid for the life of the program. Each entry fills exactly one of flag, openFileObject,
// webAddress and windowCommand, and perform and MenuAvailability::canAct choose what to do by
// which one is set.
const std::vector<MenuCommands::Command>& MenuCommands::all() {
    // Fields follow Command's order: action, title, menu, section, accelerator, flag,
    // openFileObject, webAddress, windowCommand, moreAccelerators. Entries of one menu with the
    // same section number sit between the same dividers, so Save and Rename share a group in the
    // File menu.
    static const std::vector<Command> commands = {
        {"new-session",
         "New Session",
         Menu::file,
         0,
         "<Control><Shift>t",
         Flag::newSession,
         {},
         {},
         std::nullopt,
         {}},
        {"open-file",
         "Open File...",
         Menu::file,
         0,
         "<Control><Shift>o",
         Flag::openFile,
         {},
         {},
         std::nullopt,
         {}},
        {"save-file",
         "Save",
         Menu::file,
         1,
         "<Control><Shift>s",
         Flag::saveFile,
         {},
         {},
         std::nullopt,
         {}},
        {"rename-file", "Rename...", Menu::file, 1, "", Flag::renameFile, {}, {}, std::nullopt, {}},
        {"close-session",
         "Close Session",
         Menu::file,
         2,
         "<Control><Shift>w",
         Flag::closeSession,
         {},
         {},
         std::nullopt,
         {}},
        {"close-all",
         "Close All Sessions",
         Menu::file,
         2,
         "<Control><Shift><Alt>w",
         Flag::closeAll,
         {},
         {},
         std::nullopt,
         {}},
        {"save-sessions",
         "Save All Sessions",
         Menu::file,
         3,
         "<Control><Shift><Alt>s",
         Flag::saveSessions,
         {},
         {},
         std::nullopt,
         {}},
        {"copy",
         "Copy",
         Menu::edit,
         0,
         "<Control><Shift>c",
         std::nullopt,
         {},
         {},
         WindowCommand::copy,
         {}},
        {"paste",
         "Paste",
         Menu::edit,
         0,
         "<Control><Shift>v",
         std::nullopt,
         {},
         {},
         WindowCommand::paste,
         {"<Shift>Insert"}},
        {"select-all",
         "Select All",
         Menu::edit,
         0,
         "<Control><Shift>a",
         std::nullopt,
         {},
         {},
         WindowCommand::selectAll,
         {}},
        {"clear-screen",
         "Clear Screen",
         Menu::edit,
         1,
         "<Control><Shift>k",
         std::nullopt,
         {},
         {},
         WindowCommand::clearScreen,
         {}},
        {"command-palette",
         "Command Palette",
         Menu::claude,
         0,
         "<Control><Shift>p",
         std::nullopt,
         {},
         {},
         WindowCommand::commandPalette,
         {}},
        {"activity-log",
         "Activity Log",
         Menu::claude,
         0,
         "<Control><Shift>l",
         std::nullopt,
         {},
         {},
         WindowCommand::activityLog,
         {}},
        {"skills",
         "Skills",
         Menu::claude,
         0,
         "<Control><Shift><Alt>k",
         std::nullopt,
         {},
         {},
         WindowCommand::skills,
         {}},
        {"about",
         "About Vantorel",
         Menu::application,
         0,
         "",
         Flag::showAbout,
         {},
         {},
         std::nullopt,
         {}},
        {"settings",
         "Vantorel Settings...",
         Menu::application,
         1,
         "<Control>comma",
         std::nullopt,
         "config.json",
         {},
         std::nullopt,
         {}},
        {"settings-window",
         "Settings...",
         Menu::application,
         1,
         "",
         Flag::showSettings,
         {},
         {},
         std::nullopt,
         {}},
        {"claude-config",
         "Claude Code Config...",
         Menu::application,
         1,
         "",
         std::nullopt,
         "~/.claude.json",
         {},
         std::nullopt,
         {}},
        {"quit",
         "Quit Vantorel",
         Menu::application,
         2,
         "<Control><Shift>q",
         std::nullopt,
         {},
         {},
         WindowCommand::quit,
         {}},
        {"help", "Vantorel Help", Menu::help, 0, "F1", Flag::showHelp, {}, {}, std::nullopt, {}},
        {"feedback",
         "Send Feedback...",
         Menu::help,
         1,
         "",
         std::nullopt,
         {},
         ProductInfo::kFeedbackURL,
         std::nullopt,
         {}},
        {"website",
         "Visit Website",
         Menu::help,
         2,
         "",
         std::nullopt,
         {},
         ProductInfo::kWebsiteURL,
         std::nullopt,
         {}},
    };
    return commands;
}

// Scans in table order and returns the first entry whose action matches, or nullptr when none
// does; the action names in the table are all distinct, so at most one can match.
const MenuCommands::Command* MenuCommands::find(const std::string& action) {
    for (const auto& c : all())
        if (c.action == action)
            return &c;
    return nullptr;
}

// Only the exact menu text matches, with case and any trailing "..." included, so "Open File"
// without the dots finds nothing.
const MenuCommands::Command* MenuCommands::findByTitle(const std::string& title) {
    for (const auto& c : all())
        if (c.title == title)
            return &c;
    return nullptr;
}

std::string MenuCommands::keyTextFor(const std::string& action) {
    const auto* command = find(action);
    // A missing command and a command with no key both give an empty string, so "rename-file"
    // shows no key.
    return command && !command->accelerator.empty() ? keyText(command->accelerator) : std::string();
}

// Modifier tags are peeled off the front in repeated passes until a pass matches none, so the
// labels come out in the accelerator's own order. For "<Control><Shift><Alt>w", one pass strips
// all three and leaves "w", giving "Ctrl+Shift+Alt+W"; for "<Shift><Control>x", the first pass
// strips only Shift and the second strips Control, giving "Shift+Ctrl+X".
std::string MenuCommands::keyText(const std::string& accelerator) {
    static const std::pair<const char*, const char*> modifiers[] = {
        {"<Control>", "Ctrl+"}, {"<Shift>", "Shift+"}, {"<Alt>", "Alt+"}, {"<Super>", "Super+"}};
    static const std::pair<const char*, const char*> keys[] = {
        {"comma", ","}, {"period", "."}, {"question", "?"}, {"slash", "/"}, {"Return", "Enter"}};
    std::string rest = accelerator;
    std::string text;
    for (bool found = true; found;) {
        found = false;
        for (const auto& [tag, label] : modifiers) {
            if (rest.rfind(tag, 0) == 0) {
                rest.erase(0, std::string(tag).size());
                text += label;
                found = true;
            }
        }
    }
    // A named key becomes its symbol and returns at once, so "<Control>comma" gives "Ctrl+,", and
    // a named key is never upper-cased below.
    for (const auto& [name, label] : keys)
        if (rest == name)
            return text + label;
    // A single-character key is shown upper-case ("t" becomes "T"); longer names such as "F1" pass
    // through unchanged.
    if (rest.size() == 1)
        rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    return text + rest;
}

// Only commandPalette and skills type anything; every other command, activityLog included, gets an
// empty string, so an empty result tells the caller to send no input.
std::string MenuCommands::claudeInput(WindowCommand command) {
    // Ctrl+E moves to the end of the prompt line and Ctrl+U deletes back to
    // its start: neither ends a running turn or Claude Code itself, as
    // Escape and Ctrl+C may. Claude Code lists its commands when "/" starts
    // the prompt; "/skills" narrows the list to the skills.
    constexpr std::string_view kEmptyLine = "\x05\x15";
    switch (command) {
    case WindowCommand::commandPalette:
        return std::string(kEmptyLine) + "/";
    case WindowCommand::skills:
        return std::string(kEmptyLine) + "/skills";
    default:
        return {};
    }
}

void MenuCommands::perform(const Command& command, AppActions& actions,
                           const std::function<void(const std::string&)>& openWeb,
                           NotificationCenter& center) {
    // The branches are tried in this order and at most one acts. A flag is set to true, and
    // MenuActionHandlers::onFlag does the work and resets it; a settings path is posted as the
    // openFile notification, which MenuActionHandlers::openFileAsTab turns into a tab; a web
    // address goes to openWeb. A command with only a window command does nothing here.
    if (command.flag) {
        actions.set(*command.flag, true);
    } else if (!command.openFileObject.empty()) {
        // The posted object is the path text itself, such as "config.json" or "~/.claude.json",
        // and FileTabRules::openRequest maps it to the file it opens.
        center.post(Notifications::openFile, command.openFileObject);
    } else if (!command.webAddress.empty()) {
        // Nothing is shown or logged for an address that does not parse.
        if (g_uri_is_valid(command.webAddress.c_str(), G_URI_FLAGS_NONE, nullptr) && openWeb)
            openWeb(command.webAddress);
    }
}

} // namespace vantorel
