// The real Claude Code CLI reads the settings file we write: the model and
// the environment (the API address) come only from our save, and the keys
// we do not edit survive it.
#include "core/settings/ClaudeSettingsManager.h"

#include "support/Peers.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace vantorel;
using test::readFile;
using test::TempHome;
using test::writeFile;

namespace {

const std::string kFakeServer = VANTOREL_SOURCE_DIR "/tests/peers/fake_anthropic.py";
// Generous: a loaded two-core machine starts Node and Python slowly.
constexpr auto kDeadline = std::chrono::seconds(180);

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& cwd) {
    std::vector<char*> a, e;
    for (auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    for (auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(cwd.c_str(), a.data(), e.data(),
                       GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                   G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &pid, &error)) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    return pid;
}

template <typename Pred> bool waitFor(const Pred& done) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

TEST(ClaudeSettingsPeerTest, ClaudeCodeUsesTheModelAndEnvironmentWeSaved) {
    const std::string claude = test::peerBinary("claude");
    if (!std::filesystem::exists(claude))
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh needs the npm "
                        "registry)";
    gchar* found = g_find_program_in_path("python3");
    if (!found)
        GTEST_SKIP() << "python3 is needed for the scripted API server";
    const std::string python = found;
    g_free(found);
    const std::string path = "PATH=" + std::string(g_getenv("PATH"));

    TempHome home;
    writeFile(home.file("script.json"), R"({"default": [{"text": "OK."}]})");
    const std::string portFile = home.file("port");
    const std::string log = home.file("requests.jsonl");
    pid_t server = spawn({python, kFakeServer, home.file("script.json"), "--port-file", portFile,
                          "--log", log, "--lifetime", "200"},
                         {path, "HOME=" + home.path()}, home.path());
    ASSERT_GT(server, 0);
    ASSERT_TRUE(waitFor([&] {
        std::error_code ec;
        return std::filesystem::file_size(portFile, ec) > 0 && !ec;
    })) << "the API server did not start";

    // Claude Code's own keys are there before us and must stay.
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, std::nullopt);
    writeFile(manager.filePath(), R"({"includeCoAuthoredBy": false, "cleanupPeriodDays": 30})");
    manager.load();
    manager.setModel("claude-settings-peer");
    manager.setEnvVars({{"ANTHROPIC_BASE_URL", "http://127.0.0.1:" + readFile(portFile)}});
    manager.setAllowPermissions({"Read"});
    manager.save();
    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    const auto saved = nlohmann::json::parse(readFile(manager.filePath()));
    EXPECT_EQ(saved["includeCoAuthoredBy"], false);
    EXPECT_EQ(saved["cleanupPeriodDays"], 30);

    std::filesystem::create_directories(home.file("work"));
    pid_t cli = spawn({claude, "-p", "SETTINGS-PEER hello"},
                      {path, "HOME=" + home.path(), "ANTHROPIC_API_KEY=sk-test", "IS_SANDBOX=1",
                       "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1"},
                      home.file("work"));
    ASSERT_GT(cli, 0);
    int status = 0;
    const bool exited = waitFor([&] { return waitpid(cli, &status, WNOHANG) == cli; });
    if (!exited) {
        kill(cli, SIGKILL);
        waitpid(cli, &status, 0);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_TRUE(exited) << "claude did not finish";

    bool sawOurModel = false;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() &&
            entry.value("first", "").find("SETTINGS-PEER") != std::string::npos)
            sawOurModel = sawOurModel || entry.value("model", "") == "claude-settings-peer";
    }
    EXPECT_TRUE(sawOurModel) << "requests seen:\n" << readFile(log);
    // Claude Code may rewrite its settings; whatever it did, the file still
    // holds what we saved.
    const auto after = nlohmann::json::parse(readFile(manager.filePath()));
    EXPECT_EQ(after["model"], "claude-settings-peer");
}
