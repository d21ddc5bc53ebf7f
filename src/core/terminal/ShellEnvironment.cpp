// Child environment of terminal and Claude Code tabs.
#include "core/terminal/ShellEnvironment.h"

#include "platform/SupportPaths.h"

#include <clocale>
#include <locale.h>
#include <set>
#include <unistd.h> // environ (with _GNU_SOURCE, which g++ defines)

namespace vantorel {

namespace {

// build() writes these for TERM and COLORTERM whatever the parent environment held.
constexpr const char* kTerm = "xterm-256color";
constexpr const char* kColorTerm = "truecolor";
// Tried first by preferredLang(); C.UTF-8 is used when newlocale cannot load this one.
constexpr const char* kPreferredLang = "en_US.UTF-8";
constexpr const char* kFallbackLang = "C.UTF-8";

} // namespace

// The list is built once, on the first call, and every caller gets a reference to the same vector.
const std::vector<std::string>& ShellEnvironment::removedVariables() {
    static const std::vector<std::string> names{"CLAUDECODE", "CLAUDE_CODE", "CLAUDE_CODE_SESSION"};
    return names;
}

std::vector<std::string> ShellEnvironment::build(const std::vector<std::string>& parent,
                                                 const std::string& home, const std::string& lang) {
    const std::vector<std::pair<std::string, std::string>> replaced{
        {"TERM", kTerm}, {"COLORTERM", kColorTerm}, {"LANG", lang}, {"HOME", home}};
    // Removed and replaced names share one skip set, so a parent's own TERM or HOME is dropped
    // before the fresh value is appended at the end.
    std::set<std::string> skip(removedVariables().begin(), removedVariables().end());
    for (const auto& [key, value] : replaced)
        skip.insert(key);

    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& entry : parent) {
        const auto eq = entry.find('=');
        // An entry with no '=' or with an empty key, such as "=x", is dropped.
        if (eq == std::string::npos || eq == 0)
            continue;
        std::string key = entry.substr(0, eq);
        // seen keeps the first entry of a repeated key: {"A=1", "TERM=dumb", "A=2", "junk"} gives
        // A=1 followed by TERM, COLORTERM, LANG and HOME in that order.
        if (skip.count(key) || !seen.insert(key).second)
            continue;
        out.push_back(entry);
    }
    for (const auto& [key, value] : replaced)
        out.push_back(key + "=" + value);
    return out;
}

std::vector<std::string> ShellEnvironment::current() {
    std::vector<std::string> parent;
    // The null check on environ itself covers a process with no environment array; the list ends
    // at its null entry.
    for (char** e = environ; e && *e; ++e)
        parent.emplace_back(*e);
    return build(parent, SupportPaths::homeDirectory(), preferredLang());
}

std::string ShellEnvironment::preferredLang() {
    return localeInstalled(kPreferredLang) ? kPreferredLang : kFallbackLang;
}

bool ShellEnvironment::localeInstalled(const std::string& name) {
    // A locale that fails to load gives a null handle; a loaded one is freed at once, since only
    // whether it loads is wanted.
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    freelocale(loc);
    return true;
}

} // namespace vantorel
