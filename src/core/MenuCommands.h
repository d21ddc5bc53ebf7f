// The menu commands: titles, Linux key bindings and what each one does.
#pragma once

#include "core/AppActions.h"
#include "core/NotificationCenter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MenuCommands {
  public:
    enum class Menu { application, file, edit, claude, help };

    // Commands the window performs on its active tab: the terminal's Edit
    // menu and the Claude Code keys of the cheat sheet.
    enum class WindowCommand {
        copy,  // the selection, as text; nothing without one
        paste, // the clipboard, bracketed when the program asks for it
        selectAll,
        clearScreen,    // screen and scrollback, as a desktop terminal's Clear
        commandPalette, // types "/" into Claude Code, which lists its commands
        activityLog,    // expands or collapses the Claude Code panel
        skills,         // types "/skills" into Claude Code
        quit,           // closes every window, each asking first when busy
    };

    struct Command {
        std::string action; // action name on the application ("app." + action)
        std::string title;  // exact menu text
        Menu menu;
        int section;             // dividers fall between sections
        std::string accelerator; // GTK accelerator syntax; empty for none
        std::optional<AppActions::Flag> flag;
        std::string openFileObject; // posted with "vantorelOpenFile"
        std::string webAddress;     // opened in the default browser
        std::optional<WindowCommand> windowCommand;
        std::vector<std::string> moreAccelerators; // further keys, not shown
    };

    // In declaration order.
    static const std::vector<Command>& all();
    static const Command* find(const std::string& action);

    // The key as the user presses it: "<Control><Shift>t" -> "Ctrl+Shift+T".
    static std::string keyText(const std::string& accelerator);
    // The shown key of the command with this action name; empty for none.
    static std::string keyTextFor(const std::string& action);
    // The command whose menu title is title, if any.
    static const Command* findByTitle(const std::string& title);

    // What a command that types into Claude Code sends: its text on an
    // emptied prompt line, cleared first with Claude Code's own keys, so
    // a "/" left there by an earlier command is not doubled. Empty for a
    // command that types nothing.
    static std::string claudeInput(WindowCommand command);

    // Sets the command's flag, posts its notification, or hands its web
    // address to openWeb when the address parses as a URL. Window commands
    // are the window's to perform.
    static void perform(const Command& command, AppActions& actions,
                        const std::function<void(const std::string&)>& openWeb,
                        NotificationCenter& center = NotificationCenter::defaultCenter());
};

} // namespace vantorel
