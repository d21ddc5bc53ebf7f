// Measures what reading the configuration costs the main thread: the first
// load of a config.json and each load after it (a dozen places load it, one
// at every new tab), for an ordinary file, one near the size bound, and the
// runaway files that once froze the window (an unknown key nested a million
// deep; half a million allowed directories).
#include "core/UserNotices.h"
#include "core/config/VantorelConfig.h"
#include "platform/SupportPaths.h"

#include <fcntl.h>
#include <glib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;
using namespace vantorel;

namespace {

constexpr int kLoadsAfter = 12;

// The mean time of a load, over kLoadsAfter loads.
double eachLoad() {
    const auto start = Clock::now();
    for (int i = 0; i < kLoadsAfter; ++i)
        (void)VantorelConfig::load();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kLoadsAfter;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string withFolders(size_t count) {
    json j = VantorelConfig{}.encode();
    j["allowedDirectories"] = json::array();
    for (size_t i = 0; i < count; ++i)
        j["allowedDirectories"].push_back("~/projects/client-folder-" + std::to_string(i));
    return j.dump(2);
}

std::string nestedUnknownKey(size_t depth) {
    std::string text = VantorelConfig{}.encode().dump();
    text.pop_back();
    return text + ",\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

} // namespace

int main() {
    char pattern[] = "/tmp/vantorel-config-bench-XXXXXX";
    const std::string home = g_mkdtemp(pattern);
    g_setenv("HOME", home.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), TRUE);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"ordinary (100 folders)", withFolders(100)},
        {"near the bound (20k folders)", withFolders(20'000)},
        {"unknown key 10^6 deep", nestedUnknownKey(1'000'000)},
        {"520k allowed folders", withFolders(520'000)},
    };
    // A file written in the last seconds is compared by content on each load
    // (its time may not have moved yet); an older one by its stamp alone.
    std::printf("%-30s %9s %11s %14s %14s\n", "config.json", "size", "first load", "then (fresh)",
                "then (older)");
    for (const auto& [name, text] : files) {
        const std::string path = VantorelConfig::configURL();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        auto start = Clock::now();
        (void)VantorelConfig::load();
        const double first = msSince(start);
        const double fresh = eachLoad();
        const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        utimensat(AT_FDCWD, path.c_str(), past, 0);
        (void)VantorelConfig::load(); // the new time is read once
        const double older = eachLoad();
        std::printf("%-30s %6.1f MB %8.2f ms %11.3f ms %11.3f ms\n", name, text.size() / 1e6, first,
                    fresh, older);
        fs::remove(path);
    }
    std::printf("notices: %zu\n", UserNotices::shared().pending().size());
    fs::remove_all(home);
    return 0;
}
