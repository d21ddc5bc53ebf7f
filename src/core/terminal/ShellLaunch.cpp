// Shell choice, login flag and the quoted start line.
#include "core/terminal/ShellLaunch.h"

#include "core/ShellPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

bool isExecutableFile(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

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
    const bool almquist = name == "sh" || name == "dash" || name == "ash";
    return {executable, almquist ? "-l" : "--login"};
}

std::string ShellLaunch::shellEscaped(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += "'";
    return out;
}

bool ShellLaunch::containsControlCharacters(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return true;
        // U+0080..U+009F in UTF-8; a terminal may take them as CSI and friends.
        if (c == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f)
                return true;
        }
    }
    return false;
}

Result<std::string> ShellLaunch::startLine(const std::string& directory, bool claude) {
    if (containsControlCharacters(directory))
        return makeError("directory contains control characters");
    std::string line = "cd " + shellEscaped(directory) + " && clear";
    if (claude)
        line += " && claude";
    line += "\n";
    return line;
}

} // namespace vantorel
