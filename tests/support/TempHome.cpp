// Temporary homes and small file helpers for sealed tests.
#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vantorel::test {

namespace {
// These are the variables the constructor overrides. The destructor puts each one back as it was.
const char* const kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME"};
}

std::string makeTempDir(const std::string& prefix) {
    // mkdtemp fills in the XXXXXX in place, which is why the string's own buffer is passed to it.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Resolves symbolic links in the temporary folder's path, so the returned path is the folder's
    // real one.
    return fs::canonical(pattern).string();
}

TempHome::TempHome() : path_(makeTempDir("vantorel-home")), maker_(getpid()) {
    for (const char* var : kVars) {
        const char* v = std::getenv(var);
        // Storing nullopt for an unset variable lets the destructor unset it, rather than setting
        // it to an empty value.
        saved_[var] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (path_ + "/.local/state").c_str(), 1);
}

TempHome::~TempHome() {
    // This is a forked child (see maker_), so it leaves the folder and the environment to its
    // parent.
    if (getpid() != maker_)
        return;
    for (const auto& [var, value] : saved_) {
        if (value)
            setenv(var.c_str(), value->c_str(), 1);
        else
            unsetenv(var.c_str());
    }
    removeTree(path_);
}

void writeFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    // Truncates an existing file. No error is reported when the file cannot be opened or written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void removeTree(const std::string& path) {
    // The error_code overloads make removal give up quietly instead of throwing.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable first.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Deleting entries needs write and search access on their folder. Symbolic links are
        // skipped because permissions would follow them and change their targets outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
}

} // namespace vantorel::test
