// Measures MCP edits on a 5 MB ~/.claude.json (heavy Claude Code users have
// such files): the file work of a load, an add, an edit and a removal, and
// how long the main thread is held by the registry's calls, which hand that
// work to a background worker.
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPServerRegistry.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using json = nlohmann::ordered_json;
using namespace vantorel;

namespace {

// The document grows by whole projects until its two-space-indented dump reaches this bound, so
// the file ends at or a little above 5 MB.
constexpr size_t kTargetBytes = 5'000'000;
constexpr int kRuns = 5;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Laid out as Claude Code writes it: projects with their histories, some
// servers, and the numbers Node writes.
std::string claudeJson() {
    json doc = {{"numStartups", 812}, {"counter", 0}, {"projects", json::object()}};
    // Each pass dumps the whole document again only to measure it. p both counts the projects and
    // names each one, so no two keys collide.
    for (int p = 0; doc.dump(2).size() < kTargetBytes; ++p) {
        json project = {{"allowedTools", json::array()}, {"history", json::array()}};
        for (int h = 0; h < 200; ++h)
            project["history"].push_back(
                {{"display", "refactor the parser in module " + std::to_string(h)},
                 {"pastedContents", json::object()}});
        doc["projects"]["/home/user/src/project-" + std::to_string(p)] = std::move(project);
    }
    doc["mcpServers"] = json::object();
    for (int s = 0; s < 20; ++s)
        doc["mcpServers"]["server-" + std::to_string(s)] = {{"type", "stdio"},
                                                            {"command", "npx"},
                                                            {"args", {"-y", "@org/server"}},
                                                            {"env", json::object()}};
    std::string text = doc.dump(2);
    // 2^64-1 as Node writes it.
    const std::string mark = "\"counter\": 0";
    // The counter's digits are put into the text after dumping. 18446744073709552000 exceeds the
    // largest unsigned 64-bit integer, so the json value cannot hold it as an integer; replacing
    // the text keeps those exact digits in the file.
    text.replace(text.find(mark), mark.size(), "\"counter\": 18446744073709552000");
    return text;
}

// The vector is taken by value, so sorting leaves the caller's list as it is. With kRuns = 5 the
// median is index 2, the third-fastest run. The vector must not be empty.
void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-46s median %8.2f ms   max %8.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

// Each iteration may block until some source is ready, so the thread sleeps instead of spinning.
// done is checked only between dispatches, so it must become true from something the loop
// dispatches.
void pumpUntil(const std::function<bool()>& done) {
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

} // namespace

int main() {
    // The process id in the name keeps two runs at once from sharing a directory.
    const std::string home = fs::temp_directory_path() / ("mcp-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    // This PATH points nowhere, so no tool can be found through it.
    setenv("PATH", "/nonexistent", 1); // no Claude Code tool: its runs would blur the figures
    const std::string text = claudeJson();
    const std::string file = home + "/.claude.json";
    // Written once; every run afterwards changes this same file in place.
    std::ofstream(file) << text;
    std::printf("~/.claude.json of %.2f MB\n", text.size() / 1e6);

    std::printf("file work (runs on the worker thread):\n");
    std::vector<double> read, add, edit, remove;
    for (int r = 0; r < kRuns; ++r) {
        auto t = Clock::now();
        (void)ClaudeConfigFile::readServers(std::nullopt);
        read.push_back(msSince(t));
        t = Clock::now();
        (void)ClaudeConfigFile::changeServer("bench", [](const ClaudeConfigFile::CurrentServer&) {
            return Result<std::optional<nlohmann::json>>(
                std::optional<nlohmann::json>(nlohmann::json{{"command", "x"}}));
        });
        add.push_back(msSince(t));
        t = Clock::now();
        (void)ClaudeConfigFile::changeServer("bench", [](const ClaudeConfigFile::CurrentServer&) {
            return Result<std::optional<nlohmann::json>>(
                std::optional<nlohmann::json>(nlohmann::json{{"command", "y"}}));
        });
        edit.push_back(msSince(t));
        t = Clock::now();
        (void)ClaudeConfigFile::removeServerWithBackup("bench");
        remove.push_back(msSince(t));
        // Only the backups are deleted, so they do not pile up across runs.
        for (const auto& e : fs::directory_iterator(home))
            if (e.path().filename().string().rfind(ClaudeConfigFile::kBackupPrefix, 0) == 0)
                fs::remove(e.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a fresh backup name
    }
    report("read the servers (load)", read);
    report("add one server", add);
    report("edit one server", edit);
    report("remove one server (with backup)", remove);

    std::printf("registry calls on the main thread:\n");
    MCPServerRegistry registry;
    std::vector<double> loadCall, loadDone, addCall, addDone;
    for (int r = 0; r < kRuns; ++r) {
        // loadCall times only the call's return. loadDone also counts the loop turns until the
        // registry reports no pending file work.
        auto t = Clock::now();
        registry.loadFromClaudeConfig();
        loadCall.push_back(msSince(t));
        pumpUntil([&] { return !registry.hasPendingFileWork(); });
        loadDone.push_back(msSince(t));

        // A different name each run ("added-0", "added-1", …) makes every call a real add, not an
        // edit of the server the previous run left in the file.
        const std::string name = "added-" + std::to_string(r);
        bool finished = false;
        t = Clock::now();
        registry.addServer(name, "node", {"s.js"}, {}, std::nullopt, {},
                           [&](const Result<void>&) { finished = true; });
        addCall.push_back(msSince(t));
        pumpUntil([&] { return finished; });
        addDone.push_back(msSince(t));
    }
    report("loadFromClaudeConfig() returns after", loadCall);
    report("  the list is updated after", loadDone);
    report("addServer() returns after", addCall);
    report("  the server is written and listed after", addDone);
    // ordered_json keeps insertion order, so "mcpServers" is the last top-level key. Everything
    // before it, including the counter's digits and every project, must match the generated text
    // byte for byte.
    std::printf("file unchanged outside the servers: %s\n", [&] {
        std::ifstream in(file);
        const std::string now((std::istreambuf_iterator<char>(in)), {});
        const size_t servers = text.find("\"mcpServers\"");
        return now.compare(0, servers, text, 0, servers) == 0 ? "yes" : "NO";
    }());
    fs::remove_all(home);
    return 0;
}
