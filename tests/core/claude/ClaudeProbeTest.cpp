// claude-probe as a person runs it: started before Claude Code has written
// anything, it waits, follows the transcript once it appears, keeps
// following it, and leaves without a complaint from GLib.
#include "core/claude/ClaudeProjectLocator.h"

#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using vantorel::ClaudeProjectLocator;
using vantorel::test::readFile;
using vantorel::test::TempHome;

namespace {

// The probe's JSON state lines so far.
std::vector<nlohmann::json> states(const std::string& path) {
    // Stdout may hold other lines, or a line still being written, so only JSON objects carrying
    // "isMonitoring" count as state lines.
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        // Passing false disables exceptions, so a malformed or partly written line parses to a
        // non-object and is skipped.
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_object() && json.contains("isMonitoring"))
            out.push_back(std::move(json));
    }
    return out;
}

// Checks up to 1,200 times, 25 ms apart (about 30 s), and the final call reports whether the
// condition was met in time.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1200 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return done();
}

std::string userLine(const std::string& text) {
    // The text is inserted without JSON escaping, so callers pass plain words.
    return R"({"type":"user","message":{"role":"user","content":")" + text + R"("}})";
}

} // namespace

TEST(ClaudeProbe, WaitsThenKeepsFollowingAndExitsCleanly) {
    TempHome home;
    const std::string project = home.file("work/app");
    std::filesystem::create_directories(project);
    const std::string out = home.file("out.jsonl");
    const std::string err = home.file("err.txt");
    // With exec the shell is replaced by the probe, so the spawned pid is the probe's own. The
    // 15,000 ms limit ends the run, and the output and error streams go to files that the test
    // reads.
    const std::string command = std::string("exec '") + VANTOREL_CLAUDE_PROBE +
                                "' --exit-after-ms 15000 '" + project + "' >'" + out + "' 2>'" +
                                err + "'";
    std::vector<std::string> argv = {"/bin/sh", "-c", command};
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    // g_spawn_async needs a null-terminated char* array, whose pointers stay valid while argv
    // lives.
    cargv.push_back(nullptr);
    GPid pid = 0;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves reaping to the test, so waitpid can collect the exit
    // status.
    ASSERT_TRUE(g_spawn_async(nullptr, cargv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                              nullptr, &pid, nullptr));
    int status = 0;
    bool reaped = false;
    // Once WNOHANG has reaped the child, the flag stops any further waitpid on that pid.
    auto exited = [&] { return reaped || (reaped = ::waitpid(pid, &status, WNOHANG) == pid); };

    ASSERT_TRUE(waitFor([&] {
        auto s = states(out);
        return !s.empty() && s.back()["isWaitingForSession"] == true;
    })) << readFile(err);

    const std::string transcript = ClaudeProjectLocator::projectFolder(project) + "/s1.jsonl";
    std::filesystem::create_directories(std::filesystem::path(transcript).parent_path());
    // The temporary stream is closed at the end of the statement, which flushes the line before
    // the probe looks.
    std::ofstream(transcript, std::ios::app) << userLine("first") << "\n";
    ASSERT_TRUE(waitFor([&] {
        auto s = states(out);
        return !s.empty() && s.back()["messageCount"] == 1;
    })) << readFile(out);
    EXPECT_FALSE(exited()) << "the probe quit when the transcript appeared";

    std::ofstream(transcript, std::ios::app) << userLine("second") << "\n";
    EXPECT_TRUE(waitFor([&] {
        auto s = states(out);
        return !s.empty() && s.back()["messageCount"] == 2;
    })) << readFile(out);
    // From its first look on, it was waiting or following all along.
    bool looked = false;
    for (const auto& s : states(out)) {
        looked = looked || s["isWaitingForSession"] == true;
        if (looked) {
            EXPECT_TRUE(s["isMonitoring"] == true || s["isWaitingForSession"] == true) << s.dump();
        }
    }

    if (!reaped) {
        // If the child is not yet reaped, this blocks until the probe exits.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An empty error file shows that neither the probe nor GLib printed a warning.
    EXPECT_EQ(readFile(err), "");
}
