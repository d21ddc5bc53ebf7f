// File naming rules for document tabs and shell quoting of dropped paths.
#include "core/FileTabRules.h"

#include "core/terminal/ShellLaunch.h"
#include "platform/SupportPaths.h"

#include <algorithm>

namespace vantorel {

std::string FileTabRules::lastPathComponent(const std::string& path) {
    // Trailing slashes are skipped, so "/a/b/" gives "b". A path of only slashes gives "/", and an
    // empty one gives "".
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? std::string() : std::string("/");
    // In "a/b//", end is 2 and the slash is at 1, which gives "b". With no slash, the whole kept
    // part is the name.
    const auto slash = path.rfind('/', end);
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

std::string FileTabRules::lowercasedExtension(const std::string& path) {
    const std::string name = lastPathComponent(path);
    // Only the last component is searched, so a dot in a directory name never counts. ".bashrc"
    // gives "bashrc", and "notes." gives an empty extension.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    // Only ASCII letters are lowered; bytes of other characters pass through unchanged.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return ext;
}

bool FileTabRules::isTextFile(const std::string& path) {
    const std::string ext = lowercasedExtension(path);
    return !ext.empty() &&
           std::find(kTextExtensions.begin(), kTextExtensions.end(), ext) != kTextExtensions.end();
}

TabKind FileTabRules::documentTab(const std::string& path) {
    std::string name = lastPathComponent(path);
    // Anything but .json, including a name with no extension at all, opens as a Markdown tab.
    if (lowercasedExtension(path) == "json")
        return TabKind::json(std::move(name), path);
    return TabKind::markdown(std::move(name), path);
}

FileTabRules::OpenRequest FileTabRules::openRequest(const std::string& path) {
    // Exact strings only: "/x/config.json" is a project's file, not ours.
    if (path == "config.json")
        return {TabKind::json("config.json", SupportPaths::configPath()), true};
    const std::string home = SupportPaths::homeDirectory();
    if (path == "~/.claude.json")
        return {TabKind::json(".claude.json", home + "/.claude.json"), false};
    if (path == "~/.claude/settings.json")
        return {TabKind::json("settings.json", home + "/.claude/settings.json"), false};
    // Any other path, a "~" form included, is used as given and named by its last component.
    return {TabKind::json(lastPathComponent(path), path), false};
}

std::string FileTabRules::shellQuoted(const std::string& path) {
    const auto safe = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("@%+=:,./-_").find(static_cast<char>(c)) != std::string_view::npos;
    };
    // A leading "%" is fish's process expansion ("%self"), a leading "=" zsh's
    // command-path expansion ("=ls").
    const bool plainStart = !path.empty() && path.front() != '%' && path.front() != '=';
    // An empty path is not plainStart and goes to shellEscaped. "/tmp/x.txt" comes back as it is,
    // and "/tmp/a b" is escaped for its space.
    if (plainStart && std::all_of(path.begin(), path.end(), safe))
        return path;
    return ShellLaunch::shellEscaped(path);
}

} // namespace vantorel
