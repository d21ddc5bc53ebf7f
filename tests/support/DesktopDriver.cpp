// X key presses, D-Bus action calls and commands for UI tests.
#include "support/DesktopDriver.h"

#include "support/AppProcess.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace vantorel::test {

namespace {
// How long pressKeys keeps trying to find and focus its window.
constexpr auto kPressKeysDeadline = std::chrono::seconds(20);
constexpr auto kPressKeysRetry = std::chrono::milliseconds(100);
} // namespace

std::string shellWord(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string windowTitled(const std::string& title) {
    std::istringstream lines(capture("xwininfo -root -tree 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("\"" + title + "\":") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        if (isViewable(id))
            return id;
    }
    return {};
}

bool hasWindow(const std::string& title) {
    return !windowTitled(title).empty();
}

namespace {

// Focuses the window titled title and runs `xdotool ACTION` there.
bool inFocusedWindow(const std::string& title, const std::string& action) {
    // A dialog that has just appeared may still be mapping, or be mapped
    // again under another id, and without a window manager X refuses the
    // focus of a window that is not viewable yet: each attempt looks the
    // window up afresh, until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + kPressKeysDeadline;
    for (;;) {
        const std::string id = windowTitled(title);
        if (!id.empty() && isViewable(id) &&
            std::system(("xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str()) == 0 &&
            std::system(("xdotool " + action + " >/dev/null 2>&1").c_str()) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPressKeysRetry);
    }
}

} // namespace

bool pressKeys(const std::string& title, const std::string& keys) {
    return inFocusedWindow(title, "key --clearmodifiers " + keys);
}

bool typeText(const std::string& title, const std::string& text) {
    return inFocusedWindow(title, "type --clearmodifiers --delay 5 " + shellWord(text));
}

bool clickWindowAt(const std::string& windowID, double x, double y) {
    const std::string shape = capture("xdotool getwindowgeometry --shell " + windowID);
    const auto value = [&](const std::string& key) {
        const auto at = shape.find(key + "=");
        return at == std::string::npos ? 0 : std::atoi(shape.c_str() + at + key.size() + 1);
    };
    const int width = value("WIDTH"), height = value("HEIGHT");
    if (width <= 0 || height <= 0)
        return false;
    return std::system(("xdotool mousemove --window " + windowID + " " +
                        std::to_string(static_cast<int>(width * x)) + " " +
                        std::to_string(static_cast<int>(height * y)) + " click 1 >/dev/null 2>&1")
                           .c_str()) == 0;
}

bool activateAppAction(const std::string& action) {
    const std::string command =
        "gdbus call --session --dest dev.vantorel --object-path /dev/vantorel "
        "--method org.gtk.Actions.Activate " +
        shellWord(action) + " '[]' '{}' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::optional<bool> appActionEnabled(const std::string& action) {
    // Answers "((true, signature '', @av []),)" for an enabled action.
    const std::string reply =
        capture("gdbus call --session --dest dev.vantorel --object-path /dev/vantorel "
                "--method org.gtk.Actions.Describe " +
                shellWord(action) + " 2>/dev/null");
    if (reply.rfind("((true,", 0) == 0)
        return true;
    if (reply.rfind("((false,", 0) == 0)
        return false;
    return std::nullopt;
}

int runInHome(const std::string& home, const std::string& command) {
    const std::string full = "HOME=" + shellWord(home) +
                             " XDG_DATA_HOME=" + shellWord(home + "/.local/share") +
                             " XDG_CONFIG_HOME=" + shellWord(home + "/.config") +
                             " XDG_CACHE_HOME=" + shellWord(home + "/.cache") + " " + command;
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vantorel::test
