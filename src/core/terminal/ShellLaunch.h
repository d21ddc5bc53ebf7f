// How a tab's shell is started and what is typed into it first.
#pragma once

#include "core/Result.h"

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

    // The text as one single-quoted shell word: ' becomes '\''.
    static std::string shellEscaped(const std::string& text);

    // True when typing the text could do more than insert characters: C0
    // controls (line feed, Ctrl-U, escape ...), DEL and the C1 controls.
    // Single quotes do not stop the terminal's line discipline.
    static bool containsControlCharacters(const std::string& text);

    // "cd '<dir>' && clear\n" for a terminal tab; with claude true
    // "cd '<dir>' && clear && claude\n". Refused when the directory holds
    // control characters.
    static Result<std::string> startLine(const std::string& directory, bool claude);
};

} // namespace vantorel
