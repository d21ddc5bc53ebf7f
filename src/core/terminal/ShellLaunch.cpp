// Shell choice, start folder, quoting and the start line.
#include "core/terminal/ShellLaunch.h"

#include "core/ShellPath.h"
#include "core/terminal/TypedText.h"
#include "platform/FileIO.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

// Only absolute paths count; stat follows links, and the regular-file test keeps out directories,
// which access with X_OK alone would accept.
bool isExecutableFile(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Text after the last slash, or the whole path when it has none: "/bin/dash" gives "dash".
std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string ShellLaunch::executable(const std::string& storedShellPath) {
    return isExecutableFile(storedShellPath) ? storedShellPath : defaultShellPath();
}

std::vector<std::string> ShellLaunch::arguments(const std::string& executable) {
    const std::string name = baseName(executable);
    // Matched on the base name only, so "/usr/bin/dash" gets {path, "-l"} and "/bin/bash" gets
    // {path, "--login"}.
    const bool almquist = name == "sh" || name == "dash" || name == "ash";
    return {executable, almquist ? "-l" : "--login"};
}

std::string ShellLaunch::shellEscaped(const std::string& text) {
    // An empty word still needs a pair of quotes to stay one argument.
    if (text.empty())
        return "''";
    std::string out;
    bool quoted = false;
    for (char c : text) {
        const bool special = c == '\'' || c == '\\';
        // quoted tracks whether a single-quoted run is open: one opens before ordinary characters
        // and closes before ' or a backslash, so it's becomes 'it'\''s'.
        if (special == quoted) {
            out += '\'';
            quoted = !quoted;
        }
        if (special)
            out += '\\';
        out += c;
    }
    if (quoted)
        out += '\'';
    return out;
}

ShellLaunch::StartDirectory ShellLaunch::startDirectory(const std::string& wanted,
                                                        const std::string& home) {
    // The fallback is worked out first so both notices name the same folder, "/" when home is not
    // a directory.
    const std::string fallback = FileIO::isDirectory(home) ? home : std::string("/");
    // Checked before existence, so wanted only enters a notice once it is known to hold no control
    // characters.
    if (!TypedText::isSafe(wanted))
        return {fallback, "Vantorel started this shell in " + fallback +
                              ": the session's folder name holds control characters."};
    if (!FileIO::isDirectory(wanted))
        return {fallback,
                "Vantorel started this shell in " + fallback + ": " + wanted + " does not exist."};
    return {wanted, std::nullopt};
}

std::string ShellLaunch::startLine(bool claude, bool clearScreen,
                                   const std::optional<std::string>& claudeSessionId) {
    std::string command = "claude";
    // The id is escaped as one word; with id abc and clearScreen the line is "clear && claude
    // --session-id 'abc'" followed by a newline.
    if (claudeSessionId)
        command += " --session-id " + shellEscaped(*claudeSessionId);
    if (!clearScreen)
        return claude ? command + "\n" : "";
    const std::string clear = kClearProgram;
    // With &&, claude runs only if clear succeeded.
    return claude ? clear + " && " + command + "\n" : clear + "\n";
}

} // namespace vantorel
