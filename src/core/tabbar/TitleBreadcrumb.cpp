// Short working-directory forms and the title row's content.
#include "core/tabbar/TitleBreadcrumb.h"

#include "core/PathText.h"
#include "core/SessionManager.h"

#include <vector>

namespace vantorel {

std::string TitleBreadcrumb::shortBreadcrumb(const std::string& path) {
    const std::string s = shortenedWithTilde(path);
    std::vector<std::string> pieces;
    size_t start = 0;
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
                         const std::optional<ProcessLabel::MonitorReading>& monitor) {
    const auto& session = manager.activeSession();
    if (!session)
        return std::nullopt;
    const auto tab = manager.activeTab(*session);
    if (!tab)
        return std::nullopt;
    const auto& reported = manager.tabWorkingDirectories();
    const auto dir = reported.find(tab->id);
    const std::string& directory = dir != reported.end() ? dir->second : session->workingDirectory;
    return Content{shortBreadcrumb(directory), ProcessLabel::forTab(*tab, monitor)};
}

} // namespace vantorel
