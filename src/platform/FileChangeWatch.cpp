// Folder monitors filtered by name, re-pointed as symbolic links change.
#include "platform/FileChangeWatch.h"

#include "base/VRLog.h"

#include <gio/gio.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace vantorel {

namespace {

std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// As GIO spells the paths it reports: no "//", ".", ".." or trailing "/".
std::string gioSpelling(const std::string& path) {
    char* c = g_canonicalize_filename(path.c_str(), nullptr);
    std::string out = c;
    g_free(c);
    return out;
}

std::string gioPath(GFile* file) {
    if (!file)
        return {};
    char* path = g_file_get_path(file);
    std::string out = path ? path : "";
    g_free(path);
    return out;
}

} // namespace

struct FileChangeWatch::Folder {
    FileChangeWatch* owner = nullptr;
    std::string path;
    std::set<std::string> names;
    GFileMonitor* monitor = nullptr;
    gulong handler = 0;

    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (!monitor)
            return;
        g_signal_handler_disconnect(monitor, handler);
        g_file_monitor_cancel(monitor);
        g_object_unref(monitor);
    }

    static void onEvent(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent,
                        gpointer data) {
        auto* folder = static_cast<Folder*>(data);
        // A rename reports the old name as the file and the new one as the
        // other: a temporary file renamed over ours counts by its new name.
        for (const std::string& path : {gioPath(file), gioPath(other)}) {
            if (path.empty())
                continue;
            if (path == folder->path) {
                // The folder itself came or went (it may not have existed
                // when the watch began): whatever it holds is new.
                folder->owner->onFolderEvent(*folder, *folder->names.begin());
                return;
            }
            const auto [parent, name] = folderAndName(path);
            if (parent == folder->path && folder->names.count(name)) {
                folder->owner->onFolderEvent(*folder, name);
                return;
            }
        }
    }
};

FileChangeWatch::FileChangeWatch(Changed changed) : changed_(std::move(changed)) {}

FileChangeWatch::~FileChangeWatch() = default;

void FileChangeWatch::setFiles(std::vector<std::string> paths) {
    files_ = std::move(paths);
    rewatch();
}

void FileChangeWatch::onFolderEvent(const Folder& folder, const std::string& name) {
    const std::string changed = pathInFolder(folder.path, name);
    // A link may now point elsewhere, or a file may have become one. This
    // may end the folder's own watch: nothing of it is used after.
    rewatch();
    // Last: the owner may act on the change at once.
    changed_(changed);
}

void FileChangeWatch::rewatch() {
    std::map<std::string, std::set<std::string>> wanted;
    for (const auto& file : files_) {
        const auto [folder, name] = folderAndName(gioSpelling(file));
        wanted[folder].insert(name);
        struct stat st {};
        if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            continue;
        // A dangling link has no target to follow until it is written again.
        if (char* real = realpath(file.c_str(), nullptr)) {
            const auto [targetFolder, targetName] = folderAndName(real);
            wanted[targetFolder].insert(targetName);
            std::free(real);
        }
    }
    std::erase_if(folders_, [&](const auto& f) { return !wanted.count(f.first); });
    for (auto& [path, names] : wanted) {
        auto& folder = folders_[path];
        if (folder) {
            folder->names = std::move(names);
            continue;
        }
        folder = std::make_unique<Folder>();
        folder->owner = this;
        folder->path = path;
        folder->names = std::move(names);
        GFile* dir = g_file_new_for_path(path.c_str());
        GError* error = nullptr;
        // Without WATCH_MOVES a rename arrives as a deletion and a creation;
        // with it, as one event naming both files.
        folder->monitor =
            g_file_monitor_directory(dir, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
        g_object_unref(dir);
        if (!folder->monitor) {
            VRLog::error("Failed to watch \"" + path +
                         "\": " + (error ? error->message : "unknown error"));
            g_clear_error(&error);
            continue;
        }
        folder->handler =
            g_signal_connect(folder->monitor, "changed", G_CALLBACK(Folder::onEvent), folder.get());
    }
}

} // namespace vantorel
