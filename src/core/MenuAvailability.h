// Which menu commands can act on what the window shows, so a command that
// would do nothing there is offered disabled, its key with it.
#pragma once

#include "core/MenuCommands.h"
#include "models/TabKind.h"

#include <optional>

namespace vantorel {

class MenuAvailability {
  public:
    // Where the window's keyboard is, as far as the clipboard commands care.
    enum class TextFocus {
        none,     // no text field has the keyboard
        readOnly, // a text field that can be copied from but not typed into
        editable,
    };

    // What the window shows and holds now.
    struct Context {
        bool hasSession = false;
        // The active session's active tab; absent without one.
        std::optional<TabKind::Case> front;
        // A terminal tab in which Claude Code was detected.
        bool claudeDetected = false;
        // A document in front that is loaded and may be written.
        bool documentTakesEdits = false;
        TextFocus textFocus = TextFocus::none;

        friend bool operator==(const Context&, const Context&) = default;
    };

    static bool canAct(const MenuCommands::Command& command, const Context& context);
};

} // namespace vantorel
