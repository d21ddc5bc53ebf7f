#include "support/AppProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace vantorel;
namespace fs = std::filesystem;

TEST(AppLaunch, FirstStartCreatesItsFilesAndASecondStartReadsThem) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    const std::string support = home + "/.local/share/dev.vantorel";
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        ASSERT_TRUE(test::waitFor([] { return !test::windowsTitled("Vantorel").empty(); }))
            << "no window titled Vantorel appeared";
        EXPECT_TRUE(app.running());
        ASSERT_TRUE(fs::is_regular_file(support + "/config.json"));
        EXPECT_TRUE(fs::is_regular_file(support + "/vantorel.store"));
        const auto config = nlohmann::json::parse(test::readFile(support + "/config.json"));
        EXPECT_EQ(config["homeDirectory"], "~/development");
        EXPECT_EQ(config["terminalFontSize"], 13.0);
        EXPECT_FALSE(config.contains("activeSkinID"));
    }
    const auto before = test::readFile(support + "/config.json");
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        ASSERT_TRUE(test::waitFor([] { return !test::windowsTitled("Vantorel").empty(); }));
        EXPECT_EQ(test::readFile(support + "/config.json"), before);
    }
    test::removeTree(home);
}

namespace {

// The folders the application's child processes run in.
std::vector<std::string> childFolders(pid_t parent) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = test::readFile(entry.path().string() + "/stat");
        // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        std::error_code ec;
        if (ppid == parent)
            if (auto cwd = fs::read_symlink(entry.path() / "cwd", ec); !ec)
                out.push_back(cwd.string());
    }
    return out;
}

} // namespace

// A new user has no ~/development: the first shell starts at home instead of
// failing a typed "cd"; once the folder exists, the shell starts in it.
TEST(AppLaunch, FirstShellStartsInTheConfiguredFolderElseAtHome) {
    const auto shellIn = [](const std::string& home, const std::string& folder) {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        return test::waitFor([&] {
            const auto folders = childFolders(app.pid());
            return std::find(folders.begin(), folders.end(), folder) != folders.end();
        });
    };
    const std::string fresh = test::makeTempDir("vantorel-ui-home");
    EXPECT_TRUE(shellIn(fresh, fresh));
    test::removeTree(fresh);

    const std::string prepared = test::makeTempDir("vantorel-ui-home");
    fs::create_directories(prepared + "/development");
    EXPECT_TRUE(shellIn(prepared, prepared + "/development"));
    test::removeTree(prepared);
}
