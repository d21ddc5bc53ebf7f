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
    enum class Menu { application, file, help };

    struct Command {
        std::string action; // action name on the application ("app." + action)
        std::string title;  // exact menu text
        Menu menu;
        int section;             // dividers fall between sections
        std::string accelerator; // GTK accelerator syntax; empty for none
        std::optional<AppActions::Flag> flag;
        std::string openFileObject; // posted with "vantorelOpenFile"
        std::string webAddress;     // opened in the default browser
    };

    // In declaration order.
    static const std::vector<Command>& all();
    static const Command* find(const std::string& action);

    // The key as the user presses it: "<Control><Shift>t" -> "Ctrl+Shift+T".
    static std::string keyText(const std::string& accelerator);

    // Sets the command's flag, posts its notification, or hands its web
    // address to openWeb when the address parses as a URL.
    static void perform(const Command& command, AppActions& actions,
                        const std::function<void(const std::string&)>& openWeb,
                        NotificationCenter& center = NotificationCenter::defaultCenter());
};

} // namespace vantorel
