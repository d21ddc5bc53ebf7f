#include "support/AppProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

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
