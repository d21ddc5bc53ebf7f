// Listing and seeding a project's command files.
#include "core/settings/ProjectCommands.h"

#include "core/settings/HomeFolderRule.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

std::string templateText(const char* first, const char* second) {
    // The second line is indented five spaces inside the HTML comment.
    return std::string(first) + "\n     " + second;
}

// Written to a temporary name, then linked into place: a reader sees the
// whole file or none, and link() refuses a name that is already taken.
Result<void> publishNew(const std::string& folder, const std::string& name,
                        const std::string& data) {
    const std::string target = folder + "/" + name;
    std::string temp = folder + "/." + name + ".tmp-XXXXXX";
    // mkostemp replaces XXXXXX with a unique suffix and creates the file exclusively; the ".tmp-"
    // suffix keeps it out of scan's ".md" list.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return makeError("cannot create a file in \"" + folder + "\": " + std::strerror(errno));
    const auto fail = [&](const std::string& what) {
        // The message is built before close and unlink, which could overwrite errno.
        const std::string message = what + " \"" + target + "\": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return makeError(message);
    };
    size_t done = 0;
    // Loops over partial writes and retries a write interrupted by a signal.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("cannot write");
        done += static_cast<size_t>(n);
    }
    // mkostemp creates the file with mode 0600, so it is widened to 0644 before it becomes
    // visible; fsync puts the data on disk before the name appears.
    if (fchmod(fd, 0644) != 0 || fsync(fd) != 0)
        return fail("cannot write");
    ::close(fd);
    const int linked = ::link(temp.c_str(), target.c_str());
    // Saved at once because the following unlink may change errno.
    const int linkErrno = errno;
    ::unlink(temp.c_str());
    // EEXIST means something already stands at the name: it is left untouched and the template
    // counts as done.
    if (linked != 0 && linkErrno != EEXIST) {
        errno = linkErrno;
        return makeError("cannot write \"" + target + "\": " + std::strerror(errno));
    }
    return {};
}

} // namespace

const std::vector<ProjectCommands::Template>& ProjectCommands::templates() {
    // Built once on first call and shared by every later call.
    static const std::vector<Template> list{
        {"plan.md",
         templateText("<!-- Define your project roadmap and current sprint goals here.",
                      "Use as /project:plan in Claude Code to review or update the plan. -->")},
        {"review.md",
         templateText("<!-- Code review checklist and quality guidelines for this project.",
                      "Use as /project:review to run a structured review on recent changes. -->")},
        {"architecture.md",
         templateText("<!-- High-level architecture overview: layers, data flow, key decisions.",
                      "Use as /project:architecture to get or update the system design. -->")},
        {"status.md", templateText("<!-- Current sprint status, blockers, and next steps.",
                                   "Use as /project:status to generate a progress report. -->")},
        {"deploy.md",
         templateText(
             "<!-- Release and deployment checklist: build steps, env checks, rollback plan.",
             "Use as /project:deploy to walk through the deploy process. -->")},
    };
    return list;
}

std::string ProjectCommands::folder(const std::string& workingDirectory) {
    std::string base = workingDirectory;
    // Trailing slashes go, so "/proj/" gives "/proj/.claude/commands" and "/" gives
    // "/.claude/commands".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return (base == "/" ? "" : base) + "/" + kRelativeFolder;
}

std::optional<ProjectCommands::Scan>
ProjectCommands::scan(const std::optional<std::string>& workingDirectory) {
    if (!workingDirectory)
        return std::nullopt;
    const std::string path = folder(*workingDirectory);
    Scan result;
    struct stat st {};
    // lstat does not follow links, so a dangling link at the path still counts as existing.
    result.exists = lstat(path.c_str(), &st) == 0;
    if (!result.exists)
        return result;
    DIR* dir = opendir(path.c_str());
    // A path that exists but cannot be opened as a folder yields exists with no files.
    if (!dir)
        return result;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The suffix test leaves out "." and ".." as well as publishNew's temporary files.
        if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".md") == 0)
            result.files.push_back(name);
    }
    closedir(dir);
    // readdir order is unspecified, so names are sorted by byte comparison.
    std::sort(result.files.begin(), result.files.end());
    return result;
}

Result<void> ProjectCommands::createTemplates(const std::optional<std::string>& workingDirectory) {
    if (!workingDirectory)
        return {};
    const std::string path = folder(*workingDirectory);
    // A cloned repository decides where its own ".claude" and "commands"
    // lead: a link may point at the global ~/.claude or anywhere else. As
    // for the project's settings file, only a folder that resolves inside
    // the project is written to; judged before anything is made and again
    // once the folder stands, and the templates go to the folder so judged.
    const auto leadsOutside = [&] {
        const std::string target = HomeFolderRule::resolvedTarget(path);
        return makeError("Failed to create commands: \"" + path +
                         "\" leads outside the project folder (to " +
                         HomeFolderRule::abbreviated(target.empty() ? path : target) + ")");
    };
    // This first check runs before create_directories, so no folder is made through a link leading
    // out.
    if (!HomeFolderRule::resolvesWithin(path, *workingDirectory))
        return leadsOutside();
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        return makeError("Failed to create commands: " + ec.message());
    // is_directory follows links, so a link to a folder passes here and is judged next.
    if (!std::filesystem::is_directory(path, ec))
        return makeError("Failed to create commands: \"" + path + "\" is not a folder");
    const std::string real = HomeFolderRule::resolvedTarget(path);
    // Templates are written into the resolved path, not the one given, so the folder written is
    // the one just judged.
    if (real.empty() || !HomeFolderRule::resolvesWithin(real, *workingDirectory))
        return leadsOutside();
    for (const auto& item : templates()) {
        // Each template name is checked as a single file name before it is joined to the folder.
        if (!HomeFolderRule::isSafeFileName(item.fileName))
            return makeError("Failed to create commands: unsafe name " + item.fileName);
        // A failure ends the loop; templates already published stay.
        if (auto written = publishNew(real, item.fileName, item.content); !written)
            return makeError("Failed to create commands: " + written.error());
    }
    return {};
}

std::string ProjectCommands::commandName(const std::string& fileName) {
    std::string name;
    size_t from = 0;
    // Each ".md" match appends the text before it and skips three characters: "a.md.md" gives
    // "/a", "x.mdx" gives "/xx".
    for (auto at = fileName.find(".md"); at != std::string::npos;
         from = at + 3, at = fileName.find(".md", from))
        name += fileName.substr(from, at - from);
    return "/" + name + fileName.substr(from);
}

std::string ProjectCommands::hint(const std::vector<std::string>& files) {
    // substr(1) drops the command name's leading "/", so a first file "plan.md" gives
    // "/project:plan".
    const std::string first = files.empty() ? "cmd" : commandName(files.front()).substr(1);
    return "Use as /project:" + first + " in Claude Code";
}

} // namespace vantorel
