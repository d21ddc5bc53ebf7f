// Tells when one of a few files may have changed, whichever way it was
// written: in place, or as a new file renamed over it (as Claude Code and our
// own careful writers do). A rename leaves a watch on the old file blind, so
// each file's folder is watched instead (inotify, through GIO) and the
// folder's other names are ignored. A file that is a symbolic link is also
// followed in its final target's folder, where editors write it in place.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class FileChangeWatch {
  public:
    // Called on the main loop with the watched path that changed (for a
    // link's target: the target's path). Several calls may follow one write;
    // none may destroy the watch.
    using Changed = std::function<void(const std::string& path)>;

    explicit FileChangeWatch(Changed changed);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // Absolute paths; folders that are already watched keep their watch.
    // A folder that does not exist yet is watched once it appears.
    void setFiles(std::vector<std::string> paths);

    struct Folder; // one folder's monitor, shared with its GIO callback

  private:
    void onFolderEvent(const Folder& folder, const std::string& name);
    // Re-resolves the links and watches exactly the folders that needs.
    void rewatch();

    Changed changed_;
    std::vector<std::string> files_;
    std::map<std::string, std::unique_ptr<Folder>> folders_;
};

} // namespace vantorel
