// Drives a running vantorel under Xvfb the way a user and the desktop do:
// key presses through the X server, application actions over D-Bus, and
// commands run with the app's temporary home.
#pragma once

#include <optional>
#include <string>

namespace vantorel::test {

// The X id of the mapped top-level window titled exactly title, or empty.
std::string windowTitled(const std::string& title);
bool hasWindow(const std::string& title);

// Focuses the window titled title and presses keys ("ctrl+shift+t", "Escape");
// false when the window could not be found and focused within 20 seconds.
bool pressKeys(const std::string& title, const std::string& keys);
// The same, typing text character by character ("sleep 1000").
bool typeText(const std::string& title, const std::string& text);

// Clicks the window with the X id windowID at a fraction of its width and
// height, through the X server as a person clicks; false when the window
// has no size.
bool clickWindowAt(const std::string& windowID, double x, double y);

// Activates an "app." action of the running instance on the session bus.
bool activateAppAction(const std::string& action);
// Whether that action is enabled now, as its menu item shows it; absent
// when the instance does not answer.
std::optional<bool> appActionEnabled(const std::string& action);

// Runs command with HOME and the XDG folders of home; returns its exit status.
int runInHome(const std::string& home, const std::string& command);

// Single quotes for sh.
std::string shellWord(const std::string& text);

} // namespace vantorel::test
