// How a tab's shell is started: which shell, in which folder, and what is
// typed into it first.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ShellLaunch {
  public:
    // The stored shell when it is an executable file, else the default
    // shell rule (a session restored from another machine may name a shell
    // this one lacks).
    static std::string executable(const std::string& storedShellPath);

    // argv for the shell: itself, then the login flag. Shells of the Almquist
    // family reject "--login" and would exit at once, so they get "-l".
    static std::vector<std::string> arguments(const std::string& executable);

    // The text as one shell word that POSIX shells (bash, dash, zsh) and fish
    // all read back literally. Single quotes alone are not enough: inside
    // them fish still reads \' and \\, so ' and \ are written outside the
    // quotes as \' and \\, which every one of these shells reads the same way.
    static std::string shellEscaped(const std::string& text);

    // The folder a new shell starts in, and the one-line notice to show when
    // it is not the folder that was asked for.
    struct StartDirectory {
        std::string directory;
        std::optional<std::string> notice;
    };
    // The wanted folder when it exists and its name is safe to show in a
    // terminal (a prompt echoes it); else the home folder, else "/".
    static StartDirectory startDirectory(const std::string& wanted, const std::string& home);

    // What is typed once the shell runs in its folder: "clear\n" for a
    // terminal tab, "clear && claude\n" for a Claude Code tab, with
    // "--session-id <id>" when the tab chose the session id (so its first
    // transcript is known by name). Without clearScreen (a notice on screen
    // must stay readable) "clear" is left out, and a terminal tab gets
    // nothing typed at all.
    static std::string startLine(bool claude, bool clearScreen = true,
                                 const std::optional<std::string>& claudeSessionId = std::nullopt);
    // The program the start line runs to empty the screen.
    static constexpr const char* kClearProgram = "clear";
};

} // namespace vantorel
