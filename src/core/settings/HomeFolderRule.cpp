// Folder-boundary tests for writes into the user's home folder.
#include "core/settings/HomeFolderRule.h"

#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <filesystem>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

std::string HomeFolderRule::standardized(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    if (p.is_relative()) {
        const fs::path cwd = fs::current_path(ec);
        p = ec ? fs::path("/") / p : cwd / p;
    }
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool HomeFolderRule::isWithin(const std::string& child, const std::string& folder) {
    if (folder.empty() || child.empty())
        return false;
    if (folder == "/")
        return child.front() == '/';
    return child == folder ||
           (child.size() > folder.size() && child.compare(0, folder.size(), folder) == 0 &&
            child[folder.size()] == '/');
}

bool HomeFolderRule::allowsWrite(const std::string& path) {
    return resolvesWithin(path, SupportPaths::homeDirectory());
}

std::string HomeFolderRule::resolvedTarget(const std::string& path) {
    // Resolved as the system will walk it: "link/.." is the link's parent,
    // not the folder holding the link, so no text clean-up first.
    std::error_code ec;
    fs::path absolute(path);
    if (absolute.is_relative())
        absolute = fs::current_path(ec) / absolute;
    if (ec)
        return {};
    const fs::path real = fs::weakly_canonical(FileIO::resolveWriteTarget(absolute.string()), ec);
    return ec ? std::string() : standardized(real.string());
}

bool HomeFolderRule::resolvesWithin(const std::string& path, const std::string& folder) {
    // Judged where the write really lands: a link inside the folder may lead
    // out of it, and the folder itself may be reached through a link
    // (/home -> /var/home), so both sides are resolved first.
    std::error_code ec;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec || folder.empty())
        return false;
    const std::string target = resolvedTarget(path);
    return !target.empty() && isWithin(target, standardized(realFolder.string()));
}

std::string HomeFolderRule::abbreviated(const std::string& path) {
    std::string home = SupportPaths::homeDirectory();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.empty() || home == "/" || !isWithin(path, home))
        return path;
    return "~" + path.substr(home.size());
}

bool HomeFolderRule::isSafeFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.front() != '~';
}

} // namespace vantorel
