// The writer of ~/.claude.json against what Claude Code puts in it: numbers
// Node writes, its layout, deep nesting, and writes landing while we write.
#include "core/mcp/ClaudeConfigFile.h"
#include "MCPTestSupport.h"
#include "core/mcp/JSONTextEdit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

namespace {

Result<std::optional<json>> setTo(json value) {
    return std::optional<json>(std::move(value));
}

ClaudeConfigFile::ServerChange put(json value) {
    return [value](const ClaudeConfigFile::CurrentServer&) { return setTo(value); };
}

ClaudeConfigFile::ServerChange drop() {
    return [](const ClaudeConfigFile::CurrentServer&) {
        return Result<std::optional<json>>(std::optional<json>());
    };
}

bool hasBackup(const test::TempHome& home) {
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        if (e.path().filename().string().rfind(ClaudeConfigFile::kBackupPrefix, 0) == 0)
            return true;
    return false;
}

// What Claude Code writes: JSON.stringify(value, null, 2), members in order.
std::string asClaudeWrites(const ordered& doc) {
    return doc.dump(2);
}

std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

} // namespace

class ClaudeConfigFileTest : public testing::Test {
  protected:
    test::TempHome home;
    std::string file = home.file(".claude.json");
    void TearDown() override { ClaudeConfigFile::testHooks() = {}; }
};

// Node writes 2^64-1 as 18446744073709552000; no value type holds that text,
// and none holds 1e400, which the grammar allows as well.
TEST_F(ClaudeConfigFileTest, NumbersOfAnySizeSurviveEveryEditAsTheirText) {
    const std::string head = R"({
  "counter": 18446744073709552000,
  "huge": 123456789012345678901234567890,
  "tiny": 1e-400, "plain": 1.10, "neg": -0, "exp": 2E+3,
  "beyondDouble": 1e400, "negBeyond": -1.5E+400, "upper": 1E+2,
  "inArray": [-0, 1e400, 1E+2, -0.0e-0],
  "mcpServers": )";
    const std::string servers = R"({
    "fs": {"command": "npx"},
    "web": {"type": "http", "url": "https://w/mcp"}
  })";
    const std::string tail = "\n}";
    test::writeFile(file, head + servers + tail);

    auto expectOnlyServersChanged = [&](const char* step) {
        const std::string now = test::readFile(file);
        EXPECT_EQ(now.substr(0, head.size()), head) << step;
        EXPECT_EQ(now.substr(now.size() - tail.size()), tail) << step;
    };
    ASSERT_TRUE(ClaudeConfigFile::changeServer("added", put({{"command", "x"}})));
    expectOnlyServersChanged("add");
    ASSERT_TRUE(ClaudeConfigFile::changeServer("fs", put({{"command", "npx"}, {"args", {"-y"}}})));
    expectOnlyServersChanged("edit");
    ASSERT_TRUE(ClaudeConfigFile::changeServer("web", drop()));
    expectOnlyServersChanged("switch off");
    const auto removed = ClaudeConfigFile::removeServerWithBackup("added");
    ASSERT_EQ(removed.kind, MCPRemoveResult::Kind::success) << removed.message;
    expectOnlyServersChanged("remove");
    const auto read = ClaudeConfigFile::readServers(std::nullopt);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->global, json::parse(R"({"fs": {"command": "npx", "args": ["-y"]}})"));

    // Such a number inside the server being edited would change: only that
    // server is refused, with the reason.
    const std::string locked =
        R"({"mcpServers": {"odd": {"command": "a", "timeout": 18446744073709552000}}})";
    test::writeFile(file, locked);
    auto refused = ClaudeConfigFile::changeServer("odd", put({{"command", "b"}}));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("\"odd\""), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("beyond 64 bits"), std::string::npos) << refused.error();
    EXPECT_EQ(test::readFile(file), locked);
    EXPECT_TRUE(ClaudeConfigFile::changeServer("other", put({{"command", "c"}})));
}

TEST_F(ClaudeConfigFileTest, EditsOfAClaudeWrittenFileMatchWhatClaudeCodeWouldWrite) {
    ordered doc = ordered::parse(R"({
        "numStartups": 3, "projects": {"/p": {"allowedTools": [], "history": [{"display": "é\u0001"}]}},
        "mcpServers": {"b": {"type": "stdio", "command": "node", "args": [], "env": {}},
                       "a": {"type": "http", "url": "https://a"}},
        "userID": "u"})");
    test::writeFile(file, asClaudeWrites(doc));

    ASSERT_TRUE(ClaudeConfigFile::changeServer("c", put({{"command", "x"}, {"args", {"1", "2"}}})));
    doc["mcpServers"]["c"] = ordered::parse(R"({"args": ["1", "2"], "command": "x"})");
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));

    ASSERT_TRUE(ClaudeConfigFile::changeServer("b", drop()));
    doc["mcpServers"].erase("b");
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));

    ASSERT_EQ(ClaudeConfigFile::removeServerWithBackup("a").kind, MCPRemoveResult::Kind::success);
    ASSERT_TRUE(ClaudeConfigFile::changeServer("c", drop()));
    doc["mcpServers"] = ordered::object();
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));

    // A file without servers gains them as its last member.
    doc.erase("mcpServers");
    test::writeFile(file, asClaudeWrites(doc));
    ASSERT_TRUE(ClaudeConfigFile::changeServer("n", put({{"command", "y"}})));
    doc["mcpServers"] = {{"n", {{"command", "y"}}}};
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));
}

TEST_F(ClaudeConfigFileTest, AServerListedTwiceEndsUpOnceAsReadersSawIt) {
    test::writeFile(
        file, R"({"mcpServers": {"d": {"command": "first"}, "k": {}, "d": {"command": "last"}}})");
    auto current = ClaudeConfigFile::readServer("d");
    ASSERT_TRUE(current);
    EXPECT_EQ((*current)["command"], "last");
    ASSERT_TRUE(ClaudeConfigFile::changeServer("d", put({{"command", "new"}})));
    EXPECT_EQ(test::readJson(file)["mcpServers"],
              json::parse(R"({"k": {}, "d": {"command": "new"}})"));
    EXPECT_EQ(test::readFile(file).find("first"), std::string::npos);
    ASSERT_TRUE(ClaudeConfigFile::changeServer("d", drop()));
    EXPECT_EQ(test::readJson(file)["mcpServers"], json::parse(R"({"k": {}})"));
}

// Claude Code nested 10,000 levels grew to 200 MB after one edit; 100,000
// levels crashed every start.
TEST_F(ClaudeConfigFileTest, DeepNestingNeitherGrowsTheFileNorOverflowsTheStack) {
    const std::string servers = R"("mcpServers": {"fs": {"command": "npx"}})";
    const int allowed = JSONTextEdit::kMaxDepth - 1;
    test::writeFile(file, "{\"deep\": " + nested(allowed) + ", " + servers + "}");
    const auto before = std::filesystem::file_size(file);
    ASSERT_TRUE(ClaudeConfigFile::changeServer("fs", put({{"command", "uvx"}})));
    EXPECT_LE(std::filesystem::file_size(file), before + 16) << "only the server changed";
    EXPECT_EQ(test::readFile(file).find(nested(allowed)), 9u);

    for (int depth : {JSONTextEdit::kMaxDepth + 1, 100'000}) {
        const std::string text = "{\"deep\": " + nested(depth) + ", " + servers + "}";
        test::writeFile(file, text);
        auto refused = ClaudeConfigFile::changeServer("fs", put({{"command", "x"}}));
        ASSERT_FALSE(refused) << depth;
        EXPECT_NE(refused.error().find("nests deeper than 1000 levels"), std::string::npos)
            << refused.error();
        EXPECT_FALSE(ClaudeConfigFile::readServers(std::nullopt));
        EXPECT_EQ(ClaudeConfigFile::removeServerWithBackup("fs").kind,
                  MCPRemoveResult::Kind::aborted);
        EXPECT_FALSE(hasBackup(home)) << "a removal that cannot go ahead leaves no backup";
        EXPECT_EQ(test::readFile(file), text);
    }
}

TEST_F(ClaudeConfigFileTest, RefusedRemovalsLeaveNoBackup) {
    for (const char* text : {R"({"mcpServers": []})", R"({"other": 1})", "{", "[]"}) {
        test::writeFile(file, text);
        EXPECT_EQ(ClaudeConfigFile::removeServerWithBackup("fs").kind,
                  MCPRemoveResult::Kind::aborted)
            << text;
        EXPECT_FALSE(hasBackup(home)) << text;
        EXPECT_EQ(test::readFile(file), text);
    }
    test::writeFile(file, R"({"mcpServers": {"other": {}}})");
    EXPECT_EQ(ClaudeConfigFile::removeServerWithBackup("fs").kind, MCPRemoveResult::Kind::success);
    EXPECT_FALSE(hasBackup(home)) << "nothing to remove, nothing to back up";
}

// A write by Claude Code that lands after our read, even after our slow
// write and flush, is kept: ours starts again on top of it.
TEST_F(ClaudeConfigFileTest, AWriteLandingJustBeforeOurRenameIsKept) {
    test::writeFile(file, R"({"mcpServers": {"fs": {"command": "npx"}}, "n": 0})");
    int theirs = 0;
    ClaudeConfigFile::testHooks().beforeRename = [&] {
        if (theirs >= 2)
            return;
        json doc = test::readJson(file);
        doc["mcpServers"]["theirs" + std::to_string(++theirs)] = {{"command", "cli"}};
        doc["n"] = theirs;
        test::writeFile(file, doc.dump(2));
    };
    ASSERT_TRUE(ClaudeConfigFile::changeServer("ours", put({{"command", "me"}})));
    json doc = test::readJson(file);
    EXPECT_EQ(doc["n"], 2);
    EXPECT_TRUE(doc["mcpServers"].contains("theirs1"));
    EXPECT_TRUE(doc["mcpServers"].contains("theirs2"));
    EXPECT_EQ(doc["mcpServers"]["ours"]["command"], "me");

    // Removal: the backup is of the text the removal went ahead from.
    theirs = 0;
    const auto removed = ClaudeConfigFile::removeServerWithBackup("fs");
    ASSERT_EQ(removed.kind, MCPRemoveResult::Kind::success) << removed.message;
    doc = test::readJson(file);
    EXPECT_FALSE(doc["mcpServers"].contains("fs"));
    EXPECT_EQ(doc["n"], 2);
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        backups += e.path().filename().string().rfind(ClaudeConfigFile::kBackupPrefix, 0) == 0;
    EXPECT_EQ(backups, 1) << "one removal, one backup, however often it started again";

    // A file that never stops changing is not written at all.
    ClaudeConfigFile::testHooks().beforeRename = [&] {
        test::writeFile(file, R"({"mcpServers": {}, "n": )" + std::to_string(++theirs) + "}");
    };
    auto gaveUp = ClaudeConfigFile::changeServer("late", put({{"command", "x"}}));
    ASSERT_FALSE(gaveUp);
    EXPECT_NE(gaveUp.error().find("kept changing"), std::string::npos);
    EXPECT_FALSE(test::readJson(file)["mcpServers"].contains("late"));
}

// Another program updates the file in a tight loop while we edit it; before,
// 6 of 137 of its updates were lost, then a few when a loaded machine
// stretched the moment between the last check and the rename. It takes no
// lock, but it looks before it leaps as editors do: an update whose file has
// left the path by the time it would replace it starts again. Without that,
// it could build on our file in the instant it stands in place before we put
// its own back, which no writer of ours can prevent.
TEST_F(ClaudeConfigFileTest, ConcurrentUpdatesOfAnotherProgramAreNotLost) {
    json doc = {{"mcpServers", json::object()}, {"theirs", {-1}}};
    for (int i = 0; i < 1000; ++i)
        doc["projects"]["/p/" + std::to_string(i)] = {{"history", {"some text to write", i}}};
    test::writeFile(file, doc.dump(2));

    // The version at the path: another program's replace gives a new file,
    // an edit in place a new time or size.
    auto sameVersion = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    };
    // Their update: read, add one number to "theirs", replace the file.
    constexpr int kTheirUpdates = 60;
    std::atomic<bool> done{false};
    std::thread other([&] {
        const std::string mark = "\"theirs\": [";
        for (int i = 0; i < kTheirUpdates; ++i) {
            for (;;) {
                // The version read is the one the descriptor holds.
                struct stat read {};
                std::string text;
                if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
                    char buffer[65536];
                    ssize_t n = ::fstat(fd, &read) == 0 ? 1 : -1;
                    while (n > 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                        text.append(buffer, static_cast<size_t>(n));
                    ::close(fd);
                }
                const auto at = text.find(mark);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "their update " << i << " found no list to add to";
                    done = true;
                    return;
                }
                text.insert(at + mark.size(), std::to_string(i) + ", ");
                test::writeFile(file + ".other", text);
                struct stat now {};
                if (::stat(file.c_str(), &now) == 0 && sameVersion(now, read)) {
                    std::filesystem::rename(file + ".other", file);
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        done = true;
    });
    // Writing and flushing 5 MB to a real disk takes a while; their updates
    // may land in it.
    ClaudeConfigFile::testHooks().beforeRename = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int ours = 0;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        ++ours;
        (void)ClaudeConfigFile::changeServer("s" + std::to_string(ours % 8),
                                             put({{"command", "c"}, {"n", ours}}));
    }
    other.join();

    const json after = test::readJson(file);
    ASSERT_TRUE(after["theirs"].is_array());
    const auto lost = kTheirUpdates + 1 - static_cast<int>(after["theirs"].size());
    // Checked before the write only, about half of them were lost; none was
    // lost in 25 runs beside a full test run.
    EXPECT_LE(lost, 2) << "of " << kTheirUpdates << " updates while we made " << ours << " edits";
}

TEST_F(ClaudeConfigFileTest, LocalServersOfAFolderAreEditedWhereClaudeCodeKeepsThem) {
    const std::string folder = home.file("proj");
    std::filesystem::create_directories(folder);
    ordered doc = {{"projects",
                    {{folder,
                      {{"allowedTools", ordered::array()},
                       {"mcpServers", {{"loc", {{"type", "stdio"}, {"command", "node"}}}}},
                       {"hasTrustDialogAccepted", false}}}}},
                   {"mcpServers", {{"glob", {{"command", "g"}}}}}};
    test::writeFile(file, asClaudeWrites(doc));

    auto servers = ClaudeConfigFile::readServers(folder + "/");
    ASSERT_TRUE(servers);
    EXPECT_EQ(servers->global, json::parse(R"({"glob": {"command": "g"}})"));
    EXPECT_EQ(servers->local, json::parse(R"({"loc": {"type": "stdio", "command": "node"}})"));

    ASSERT_TRUE(ClaudeConfigFile::changeServer("loc", put({{"type", "stdio"}, {"command", "uvx"}}),
                                               folder));
    doc["projects"][folder]["mcpServers"]["loc"]["command"] = "uvx";
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));

    ASSERT_EQ(ClaudeConfigFile::removeServerWithBackup("loc", folder).kind,
              MCPRemoveResult::Kind::success);
    doc["projects"][folder]["mcpServers"] = ordered::object();
    EXPECT_EQ(test::readFile(file), asClaudeWrites(doc));

    // A folder Claude Code has not seen gets its entry with the server in it.
    const std::string other = home.file("other");
    std::filesystem::create_directories(other);
    ASSERT_TRUE(ClaudeConfigFile::changeServer("new", put({{"command", "n"}}), other));
    EXPECT_EQ(test::readJson(file)["projects"][other],
              json::parse(R"({"mcpServers": {"new": {"command": "n"}}})"));
    EXPECT_EQ(test::readJson(file)["mcpServers"], json::parse(R"({"glob": {"command": "g"}})"));
}

// Backups were named by the second: a second removal within it failed with
// "backup failed", 27 of 171 in a loop.
TEST_F(ClaudeConfigFileTest, EveryRemovalKeepsItsOwnBackupWithinOneSecond) {
    test::writeFile(file, R"({"mcpServers": {"a": {}, "b": {}, "c": {}, "d": {}}})");
    // Something already holds the name a removal of this second would take.
    const std::string taken = home.file(std::string(ClaudeConfigFile::kBackupPrefix) +
                                        std::to_string(std::time(nullptr)));
    test::writeFile(taken, "not ours");

    std::vector<std::string> before;
    for (const char* name : {"a", "b", "c", "d"}) {
        before.push_back(test::readFile(file));
        const auto removed = ClaudeConfigFile::removeServerWithBackup(name);
        ASSERT_EQ(removed.kind, MCPRemoveResult::Kind::success) << name << ": " << removed.message;
    }
    EXPECT_EQ(test::readJson(file)["mcpServers"], json::object());
    EXPECT_EQ(test::readFile(taken), "not ours");

    // Each backup holds the text its removal started from.
    std::set<std::string> backups;
    for (const auto& e : std::filesystem::directory_iterator(home.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind(ClaudeConfigFile::kBackupPrefix, 0) == 0 && e.path() != taken)
            backups.insert(test::readFile(e.path().string()));
    }
    EXPECT_EQ(backups, std::set<std::string>(before.begin(), before.end()));
}
