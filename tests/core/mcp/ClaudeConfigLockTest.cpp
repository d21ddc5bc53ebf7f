// Our writes of ~/.claude.json under Claude Code's own lock, against a
// program writing in a tight loop under that lock, the real CLI adding
// servers meanwhile, a CLI killed while it held the lock, and a lock held
// past our wait.
#include "core/mcp/ClaudeConfigLock.h"
#include "MCPTestSupport.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPServerRegistry.h"
#include "support/FolderWatch.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using namespace std::chrono_literals;
using json = nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

const std::string kLockingWriter = VANTOREL_SOURCE_DIR "/tests/peers/locking_writer.py";

bool cliInstalled() {
    return access(test::peerBinary("claude").c_str(), X_OK) == 0;
}

// Kills and reaps a child a failed assertion left running.
struct Child {
    GPid pid = 0;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Its exit status once it has ended; nothing while it runs.
    std::optional<int> ended() {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid)
            return std::nullopt;
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Our side: adds, edits and removes servers s0..s9 in turn through the
// writer of ~/.claude.json and remembers what the file must hold of them.
struct OurEdits {
    std::map<std::string, json> expected;
    int made = 0;

    testing::AssertionResult next() {
        const int n = made++;
        const std::string name = "s" + std::to_string(n % 10);
        if (expected.count(name) && n % 3 == 0) {
            const auto removed = ClaudeConfigFile::removeServerWithBackup(name);
            if (removed.kind != MCPRemoveResult::Kind::success)
                return testing::AssertionFailure()
                       << "removing " << name << ": " << removed.message;
            expected.erase(name);
            return testing::AssertionSuccess();
        }
        const json server = {{"command", "c"}, {"args", {std::to_string(n)}}};
        auto written =
            ClaudeConfigFile::changeServer(name, [&](const ClaudeConfigFile::CurrentServer&) {
                return Result<std::optional<json>>(std::optional<json>(server));
            });
        if (!written)
            return testing::AssertionFailure() << "writing " << name << ": " << written.error();
        expected[name] = server;
        return testing::AssertionSuccess();
    }

    // Every server of ours as last written, none we removed.
    void expectIn(const json& servers) const {
        for (int i = 0; i < 10; ++i) {
            const std::string name = "s" + std::to_string(i);
            if (expected.count(name))
                EXPECT_EQ(servers.value(name, json()), expected.at(name)) << name;
            else
                EXPECT_FALSE(servers.contains(name)) << name << " was removed";
        }
    }
};

// Nothing of a write is left beside the file: no lock, no temporary file.
void expectNothingLeftBeside(const test::TempHome& home) {
    for (const auto& e : fs::directory_iterator(home.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.rfind(".claude.json", 0) != 0 || name == ".claude.json" ||
                    name.rfind(ClaudeConfigFile::kBackupPrefix, 0) == 0)
            << name;
    }
}

// A program holding the lock as Claude Code does while it lives: it keeps
// the folder's time fresh until it is done, then removes the folder.
class LiveHolder {
  public:
    explicit LiveHolder(std::string lock) : lock_(std::move(lock)) {
        fs::create_directory(lock_);
        refresher_ = std::thread([this] {
            while (!done_) {
                ::utimensat(AT_FDCWD, lock_.c_str(), nullptr, 0);
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~LiveHolder() {
        done_ = true;
        refresher_.join();
        fs::remove(lock_);
    }

  private:
    std::string lock_;
    std::atomic<bool> done_{false};
    std::thread refresher_;
};

Clock::time_point modified(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

} // namespace

// Without the lock, 8 of 3,196 of our writes landed over a write of such a
// program (10 of its writes lost): our last check before the rename and the
// rename are two steps.
TEST(ClaudeConfigLock, AProgramWritingUnderTheLockLosesNothingWhileWeAddEditAndRemove) {
    constexpr int kRuns = 3;
    constexpr int kTheirWrites = 700;
    constexpr int kOursAtLeast = 60;
    int oursInAll = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test::TempHome home;
        const std::string file = home.file(".claude.json");
        json doc = {{"mcpServers", {{"theirs", {{"command", "t"}}}}}, {"theirs", {-1}}};
        for (int i = 0; i < 200; ++i)
            doc["projects"]["/p/" + std::to_string(i)] = {{"history", {"some text", i}}};
        test::writeFile(file, doc.dump(2));

        Child writer{
            test::spawnQuietly({"python3", kLockingWriter, file, std::to_string(kTheirWrites)})};
        ASSERT_NE(writer.pid, 0);
        OurEdits ours;
        std::optional<int> status;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!status || ours.made < kOursAtLeast) {
            ASSERT_TRUE(ours.next());
            // Ours are the slow writes (each flushed to disk): back to back
            // they would hold the lock nearly all the time, and the other
            // program would make one write for each of ours.
            std::this_thread::sleep_for(30ms);
            if (!status)
                status = writer.ended();
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writer hung";
        }
        oursInAll += ours.made;
        std::cout << "run " << run << ": " << ours.made << " of ours in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - (deadline - 120s))
                         .count()
                  << " ms\n";
        EXPECT_EQ(status, 0);

        const json after = test::readJson(file);
        ASSERT_TRUE(after["theirs"].is_array()) << test::readFile(file).substr(0, 200);
        const std::set<int> theirs(after["theirs"].begin(), after["theirs"].end());
        EXPECT_EQ(theirs.size(), size_t{kTheirWrites + 1})
            << kTheirWrites + 1 - static_cast<int>(theirs.size()) << " of their " << kTheirWrites
            << " writes lost while we made " << ours.made;
        EXPECT_EQ(after["mcpServers"]["theirs"], doc["mcpServers"]["theirs"]);
        ours.expectIn(after["mcpServers"]);
        expectNothingLeftBeside(home);
    }
    RecordProperty("our_writes", oursInAll);
}

// Claude Code holding its lock (fresh, refreshed as it does) for longer than
// we wait: the edit and the removal write nothing, say so plainly, and the
// list keeps what it had; once Claude Code is done the edit goes through.
TEST(ClaudeConfigLock, ALockHeldPastOurWaitWritesNothingAndSaysSo) {
    test::TempHome home;
    const std::string file = home.file(".claude.json");
    test::writeFile(file, R"({"mcpServers": {"keep": {"command": "k"}}, "numStartups": 7})");
    const std::string before = test::readFile(file);
    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));

    const std::string lock = ClaudeConfigLock::path();
    ASSERT_EQ(lock, file + ".lock");
    auto holder = std::make_unique<LiveHolder>(lock);

    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(registry.addServer("new", "/bin/echo", {"hi"}, {}, std::nullopt));
    ASSERT_TRUE(test::settle(registry));
    EXPECT_GE(std::chrono::steady_clock::now() - began, FileLockFolder::kWaitLimit)
        << "gave up before its wait was over";
    EXPECT_EQ(registry.lastError(), ClaudeConfigLock::kBusyMessage);
    const auto names = [&] {
        std::set<std::string> ids;
        for (const auto& e : registry.servers())
            ids.insert(e.id);
        return ids;
    };
    EXPECT_EQ(names(), std::set<std::string>{"keep"});

    const auto removed = test::removeAndWait(registry, "keep");
    EXPECT_EQ(removed.kind, MCPRemoveResult::Kind::aborted);
    EXPECT_EQ(removed.message, ClaudeConfigLock::kBusyMessage);
    EXPECT_EQ(names(), std::set<std::string>{"keep"});

    EXPECT_EQ(test::readFile(file), before);
    EXPECT_TRUE(fs::is_directory(lock)) << "Claude Code's lock is not ours to remove";
    for (const auto& e : fs::directory_iterator(home.path()))
        EXPECT_NE(e.path().filename().string().rfind(ClaudeConfigFile::kBackupPrefix, 0), 0u)
            << "a removal that never began left a backup";

    holder.reset();
    EXPECT_TRUE(
        test::settle(registry, registry.addServer("new", "/bin/echo", {"hi"}, {}, std::nullopt)));
    EXPECT_EQ(test::readJson(file)["mcpServers"]["new"]["command"], "/bin/echo");
    expectNothingLeftBeside(home);
}

// The real CLI adds servers one after another while we add, edit and remove
// ours: every server of both sides is in the file at the end.
TEST(ClaudeConfigLockPeerTest, TheRealCliAddingServersMeanwhileLosesNothing) {
    if (!cliInstalled())
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    constexpr int kCliAdds = 6;
    test::TempHome home;
    const std::string first =
        test::runClaudeCli({"mcp", "add", "-s", "user", "cli-first", "--", "echo", "first"});
    ASSERT_TRUE(fs::exists(home.file(".claude.json"))) << first;

    std::vector<std::string> outputs(kCliAdds);
    std::atomic<bool> cliDone{false};
    std::thread cli([&] {
        for (int i = 0; i < kCliAdds; ++i)
            outputs[i] = test::runClaudeCli({"mcp", "add", "-s", "user", "cli" + std::to_string(i),
                                             "--", "echo", std::to_string(i)});
        cliDone = true;
    });
    OurEdits ours;
    bool ok = true;
    while (!cliDone && ok) {
        const auto began = std::chrono::steady_clock::now();
        ok = ours.next();
        // As a person edits, with time between: a loop holding the lock most
        // of the time would make the CLI give up, which is no test of ours.
        std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
            20ms, 4 * (std::chrono::steady_clock::now() - began)));
    }
    cli.join();
    ASSERT_TRUE(ok);

    const json servers = test::readJson(home.file(".claude.json"))["mcpServers"];
    EXPECT_TRUE(servers.contains("cli-first"));
    for (int i = 0; i < kCliAdds; ++i) {
        EXPECT_NE(outputs[i].find("Added stdio MCP server cli" + std::to_string(i)),
                  std::string::npos)
            << outputs[i];
        EXPECT_EQ(servers.value("cli" + std::to_string(i), json()).value("args", json()),
                  json::array({std::to_string(i)}))
            << "cli" << i << " lost";
    }
    ours.expectIn(servers);
    RecordProperty("our_writes", ours.made);
    EXPECT_FALSE(fs::exists(ClaudeConfigLock::path()));
}

namespace {

GPid startCli(const test::TempHome& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::peerBinary("claude")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::spawnQuietly(argv, {}, home.path());
}

// Starts the real CLI adding a server and kills it (SIGKILL) as soon as it
// has made its lock folder, so that it dies holding it. False when the CLI
// let go of the lock before the kill every time.
bool killCliHoldingItsLock(const test::TempHome& home) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        test::FolderWatch watch(home.path(), IN_CREATE);
        if (!watch.ok())
            return false;
        Child cli{startCli(home, {"mcp", "add", "-s", "user", "killed" + std::to_string(attempt),
                                  "--", "echo", "x"})};
        while (cli.pid > 0) {
            if (watch.saw(".claude.json.lock", 100ms)) {
                kill(cli.pid, SIGKILL);
                waitpid(cli.pid, nullptr, 0);
                cli.pid = 0;
                if (fs::is_directory(ClaudeConfigLock::path()))
                    return true;
            }
            (void)cli.ended();
        }
    }
    return false;
}

} // namespace

// Our lock is the one the CLI honours: while we hold it, the CLI's add
// waits (it has read the file, and a CLI not waiting writes within
// milliseconds), and it lands once we let go.
TEST(ClaudeConfigLockPeerTest, TheRealCliWaitsWhileWeHoldTheLock) {
    if (!cliInstalled())
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::TempHome home;
    const std::string file = home.file(".claude.json");
    test::runClaudeCli({"mcp", "add", "-s", "user", "cli-first", "--", "echo", "first"});
    const std::string before = test::readFile(file);

    ClaudeConfigLock ours;
    ASSERT_TRUE(ours.take());
    test::FolderWatch watch(home.path(), IN_OPEN);
    ASSERT_TRUE(watch.ok());
    Child cli{startCli(home, {"mcp", "add", "-s", "user", "waited", "--", "echo", "w"})};
    ASSERT_TRUE(watch.awaits(".claude.json", 60s)) << "the CLI never read the file";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(test::readFile(file), before) << "the CLI wrote while we held the lock";
    std::optional<int> status = cli.ended();
    EXPECT_FALSE(status.has_value()) << "the CLI gave up or ended without waiting";

    ours.release();
    for (int i = 0; i < 1200 && !status; ++i) {
        std::this_thread::sleep_for(50ms);
        status = cli.ended();
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::readJson(file)["mcpServers"].contains("waited"));
}

// A CLI killed while it held the lock leaves it behind: we wait for it and
// take it over once it is older than Claude Code's stale limit, not before,
// and the next CLI run finds the lock free again.
TEST(ClaudeConfigLockPeerTest, ALockLeftByAKilledCliIsTakenOverAfterItsStaleLimit) {
    if (!cliInstalled())
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::TempHome home;
    const std::string file = home.file(".claude.json");
    test::runClaudeCli({"mcp", "add", "-s", "user", "cli-first", "--", "echo", "first"});
    ASSERT_TRUE(fs::exists(file));
    const std::string lock = ClaudeConfigLock::path();
    if (!killCliHoldingItsLock(home)) {
        // Too quick to catch on this machine: its lock as it leaves it, set
        // to the next whole second plus 5 ms.
        std::cout << "could not kill the CLI while it held its lock; making one like it\n";
        fs::create_directory(lock);
        const auto next = std::chrono::ceil<std::chrono::seconds>(Clock::now()) + 5ms;
        const timespec t{
            static_cast<time_t>(
                std::chrono::duration_cast<std::chrono::seconds>(next.time_since_epoch()).count()),
            5000000};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
    }
    ASSERT_TRUE(fs::is_directory(lock));
    const std::string before = test::readFile(file);
    const auto left = modified(lock);
    const auto stale = left + FileLockFolder::kStaleAfter;

    // Start waiting three seconds before it goes stale: within our wait.
    std::this_thread::sleep_until(stale - 3s);
    auto written =
        ClaudeConfigFile::changeServer("ours", [](const ClaudeConfigFile::CurrentServer&) {
            return Result<std::optional<json>>(std::optional<json>(json{{"command", "me"}}));
        });
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(Clock::now(), stale) << "taken over before it was stale";

    json doc = test::readJson(file);
    EXPECT_EQ(doc["mcpServers"]["ours"]["command"], "me");
    doc["mcpServers"].erase("ours");
    EXPECT_EQ(doc, json::parse(before)) << "nothing else changed";
    EXPECT_FALSE(fs::exists(lock));

    const std::string after =
        test::runClaudeCli({"mcp", "add", "-s", "user", "cli-after", "--", "echo", "after"});
    EXPECT_NE(after.find("Added stdio MCP server cli-after"), std::string::npos) << after;
    const json servers = test::readJson(file)["mcpServers"];
    EXPECT_TRUE(servers.contains("ours"));
    EXPECT_TRUE(servers.contains("cli-after"));
}
