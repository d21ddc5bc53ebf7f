// Seals a test: HOME and the XDG folders point into a fresh temporary folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vantorel::test {

class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
    // A child forked from the maker that ends with exit() leaves the folder
    // and the environment to its parent.
    pid_t maker_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Writes a file, creating missing parent folders.
void writeFile(const std::string& path, const std::string& data);
std::string readFile(const std::string& path);
// Removes a folder tree (used for temporary folders only).
void removeTree(const std::string& path);
std::string makeTempDir(const std::string& prefix = "vantorel-test");

} // namespace vantorel::test
