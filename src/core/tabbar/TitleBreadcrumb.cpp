// Short working-directory forms and the title row's content.
#include "core/tabbar/TitleBreadcrumb.h"

#include "core/PathText.h"
#include "core/SessionManager.h"

#include <vector>

namespace vantorel {

// Empty pieces are dropped, so leading and repeated slashes do not count. For example,
// "~/work/app/src" gives the pieces "~", "work", "app", "src" and becomes "app/src". A path with
// fewer than three pieces is returned as shortened.
std::string TitleBreadcrumb::shortBreadcrumb(const std::string& path) {
    const std::string s = shortenedWithTilde(path);
    std::vector<std::string> pieces;
    size_t start = 0;
    // The `<=` lets the last piece after the final slash be read; the npos break ends the loop.
    while (start <= s.size()) {
        const size_t slash = s.find('/', start);
        const size_t end = slash == std::string::npos ? s.size() : slash;
        if (end > start)
            pieces.push_back(s.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (pieces.size() < 3)
        return s;
    return pieces[pieces.size() - 2] + "/" + pieces.back();
}

std::optional<TitleBreadcrumb::Content>
TitleBreadcrumb::content(const SessionManager& manager,
                         const std::optional<ProcessLabel::MonitorReading>& monitor,
                         const ProgramLookup& foregroundProgram) {
    const auto& session = manager.activeSession();
    if (!session)
        return std::nullopt;
    const auto tab = manager.activeTab(*session);
    if (!tab)
        return std::nullopt;
    // The directory the tab reported wins over the session's stored folder. A document's file path
    // then overrides both.
    const auto& reported = manager.tabWorkingDirectories();
    const auto dir = reported.find(tab->id);
    std::string directory = dir != reported.end() ? dir->second : session->workingDirectory;
    // A document names the folder it lies in, which need not be the session's.
    if (tab->kind.isDocument() && !tab->kind.filePath.empty()) {
        const auto slash = tab->kind.filePath.rfind('/');
        // A file at the root keeps "/" ("/notes.md" gives "/"), while "/a/b.md" gives "/a". A path
        // without a slash leaves the directory as it was.
        if (slash != std::string::npos)
            directory = slash == 0 ? std::string("/") : tab->kind.filePath.substr(0, slash);
    }
    std::optional<std::string> program;
    // The lookup is asked only for terminal tabs and only when one is given. When it is absent or
    // returns nothing, the shell's base name is used, so "/bin/bash" gives "bash".
    if (tab->kind.kase == TabKind::Case::terminal && foregroundProgram)
        program = foregroundProgram(tab->id);
    if (!program) {
        const auto slash = session->shellPath.rfind('/');
        program =
            slash == std::string::npos ? session->shellPath : session->shellPath.substr(slash + 1);
    }
    return Content{shortBreadcrumb(directory), ProcessLabel::forTab(*tab, monitor, *program)};
}

} // namespace vantorel
