// Home-folder shortening and expansion.
#include "core/PathText.h"

#include "platform/SupportPaths.h"

namespace vantorel {

std::string shortenedWithTilde(const std::string& path) {
    const std::string home = SupportPaths::homeDirectory();
    if (!home.empty() && path.compare(0, home.size(), home) == 0)
        return "~" + path.substr(home.size());
    return path;
}

std::string expandTilde(const std::string& path) {
    if (path == "~")
        return SupportPaths::homeDirectory();
    if (path.rfind("~/", 0) == 0)
        return SupportPaths::homeDirectory() + path.substr(1);
    return path;
}

} // namespace vantorel
