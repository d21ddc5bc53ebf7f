// config.json rewritten by another program many times a second, half in
// place and half by rename, with whole, wrong-typed and broken versions:
// nothing half-written is judged or kept, no text is kept twice, the last
// version is what the app ends with, and our own saves are neither lost nor
// undone by a read that began before them.
#include "core/config/VantorelConfigFollower.h"
#include "core/UserNotices.h"
#include "core/config/VantorelConfig.h"
#include "core/config/VantorelConfigWriter.h"
#include "core/editor/TimerScheduler.h"
#include "support/FileRewriter.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace vantorel;
using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json theirFile() {
    json j = VantorelConfig{}.encode();
    j["defaultShell"] = "/usr/bin/fish";
    j["terminalFontSize"] = 15.5;
    j["homeDirectory"] = "~/work";
    j["//note"] = "kept by hand";
    return j;
}

std::string theirsWithFontSize(const json& size) {
    json j = theirFile();
    j["terminalFontSize"] = size;
    return j.dump(2);
}

const std::string kWrongType = theirsWithFontSize("big");
const std::string kNotJSON = "{\"defaultShell\": \"/usr/bin/fish\", oops";

// What the other program cycles through.
std::vector<std::string> theirVersions() {
    return {theirsWithFontSize(15.5), kWrongType, theirsWithFontSize(16), kNotJSON};
}

std::vector<std::string> configBackups(const std::string& configPath) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(configPath).parent_path()))
        if (entry.path().filename().string().rfind("config.json.backup-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

// No backup is empty or holds a text another does, and each holds a whole
// version the other program wrote, never a moment of its writing.
void expectSoundBackups(const std::string& configPath, const std::set<std::string>& written) {
    std::set<std::string> texts;
    for (const auto& backup : configBackups(configPath)) {
        const std::string text = test::readFile(backup);
        EXPECT_FALSE(text.empty()) << backup << " is empty";
        EXPECT_TRUE(texts.insert(text).second) << backup << " repeats another backup";
        EXPECT_TRUE(written.count(text)) << backup << " holds a half-written file: " << text;
    }
}

bool turnLoopUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Bytes the calling thread has read through system calls so far.
long long bytesReadByThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

} // namespace

// Loads while the other program writes, then once it stopped, for each way
// it may leave the file: a half-written moment is never taken for damage,
// and the last version, once it holds still, is judged as usual.
TEST(VantorelConfigRewrittenByAnotherProgram, LoadsJudgeOnlyAFileThatHoldsStill) {
    VantorelConfig shownFont;
    shownFont.terminalFontSize = 17;
    struct Case {
        const char* name;
        std::string last;
        int backups; // of the last version
        std::function<bool(const VantorelConfig&)> loaded;
        std::function<bool(const std::string&)> fileAfter;
    } cases[] = {
        {"whole", theirsWithFontSize(17), 0,
         [](const VantorelConfig& c) {
             return c.terminalFontSize == 17 && c.defaultShell == "/usr/bin/fish";
         },
         [](const std::string& text) { return text == theirsWithFontSize(17); }},
        {"wrong type", kWrongType, 1,
         [](const VantorelConfig& c) {
             return c.terminalFontSize == 13 && c.defaultShell == "/usr/bin/fish";
         },
         [](const std::string& text) {
             const json j = json::parse(text, nullptr, false);
             return j.is_object() && j.value("terminalFontSize", json()) == 13.0 &&
                    j.value("//note", json()) == "kept by hand" &&
                    j.value("homeDirectory", json()) == "~/work";
         }},
        {"not JSON", kNotJSON, 1, [](const VantorelConfig& c) { return c == VantorelConfig{}; },
         [](const std::string& text) {
             return VantorelConfig::decode(json::parse(text, nullptr, false)).has_value();
         }},
        {"empty", "", 0, [](const VantorelConfig& c) { return c == VantorelConfig{}; },
         [](const std::string& text) {
             return VantorelConfig::decode(json::parse(text, nullptr, false)).has_value();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        (void)UserNotices::shared().take();
        const std::string path = VantorelConfig::configURL();
        test::writeFile(path, theirsWithFontSize(15.5));
        ASSERT_EQ(VantorelConfig::load().terminalFontSize, 15.5);

        test::FileRewriter other(path, theirVersions(), c.last, 1500ms);
        while (!other.finished())
            (void)VantorelConfig::load();
        // Right after the last write: the load itself waits until the file
        // holds still, then judges it.
        const VantorelConfig last = VantorelConfig::load();
        EXPECT_TRUE(c.loaded(last)) << last.encode().dump();
        EXPECT_TRUE(c.fileAfter(test::readFile(path))) << test::readFile(path);
        EXPECT_EQ(VantorelConfig::load(), last) << "judged again";
        expectSoundBackups(path, other.versions());
        const auto kept = configBackups(path);
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                                [&](const std::string& b) { return test::readFile(b) == c.last; }),
                  c.backups);
        EXPECT_LE(UserNotices::shared().take().size(), 1u);
    }
}

// While the app runs, each change of the file is read on the worker, at
// most once per half second; a load on the main thread reads nothing and
// gives what was read or saved last. Our own saves in the middle of it show
// at once, and the file ends as the other program left it, with our key
// saved onto it afterwards.
TEST(VantorelConfigRewrittenByAnotherProgram, TheFollowerReadsChangesOffTheMainThreadCoalesced) {
    test::TempHome home;
    (void)UserNotices::shared().take();
    const std::string path = VantorelConfig::configURL();
    test::writeFile(path, theirsWithFontSize(15.5));
    (void)VantorelConfig::load();
    VantorelConfigFollower follower(TimerScheduler::mainLoop());
    ASSERT_TRUE(turnLoopUntil([&] { return follower.isQuiet(); }));
    const int readsBefore = follower.reads();

    const auto duration = 3000ms;
    const auto start = std::chrono::steady_clock::now();
    test::FileRewriter other(path, theirVersions(), theirsWithFontSize(18), duration);
    // What looking at the count itself reads.
    long long before = bytesReadByThisThread();
    const long long lookingCosts = bytesReadByThisThread() - before;
    const long long fileSize = static_cast<long long>(theirsWithFontSize(18).size());
    int batchesThatRead = 0, loads = 0, saves = 0, savesSeen = 0;
    auto nextSave = start;
    while (!other.finished()) {
        before = bytesReadByThisThread();
        for (int i = 0; i < 20; ++i, ++loads)
            (void)VantorelConfig::load();
        // The count's own text grows by a few bytes now and then.
        batchesThatRead += bytesReadByThisThread() - before - lookingCosts >= fileSize / 2;
        // The skin selector storing a choice now and then, on the file as it
        // is; it may find the file changing under it three times and give up.
        if (std::chrono::steady_clock::now() >= nextSave) {
            nextSave += 300ms;
            const VantorelConfig loaded = VantorelConfig::load();
            VantorelConfig chosen = loaded;
            chosen.activeSkinID = "skin-" + std::to_string(++saves);
            if (VantorelConfigWriter::saveChanges(loaded, chosen))
                savesSeen += VantorelConfig::load().activeSkinID == chosen.activeSkinID;
            else
                ++savesSeen;
        }
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    ASSERT_TRUE(turnLoopUntil([&] {
        return follower.isQuiet() && VantorelConfig::load().terminalFontSize == 18;
    })) << "the last version was not taken in";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // One read at once, then one per interval at most.
    const int reads = follower.reads() - readsBefore;
    RecordProperty("reads", reads);
    RecordProperty("writes", other.writes());
    EXPECT_LE(reads, static_cast<int>(seconds / 0.5) + 2) << other.writes() << " writes";
    EXPECT_GE(reads, 2);
    EXPECT_EQ(batchesThatRead, 0) << "of " << loads / 20
                                  << " batches of 20 loads read the file on the main thread";
    EXPECT_EQ(savesSeen, saves) << "a save did not show at once";
    expectSoundBackups(path, other.versions());

    const VantorelConfig taken = VantorelConfig::load();
    EXPECT_EQ(taken.defaultShell, "/usr/bin/fish");
    EXPECT_EQ(taken.homeDirectory, "~/work");
    // As the other program left it, with perhaps the choice saved last.
    json left = json::parse(test::readFile(path));
    left.erase("activeSkinID");
    EXPECT_EQ(left, json::parse(theirsWithFontSize(18))) << "the other program's file was replaced";

    // Our key onto the file as the other program left it: both stay, and a
    // read of our own write changes nothing.
    VantorelConfig chosen = taken;
    chosen.activeSkinID = "ours";
    ASSERT_TRUE(VantorelConfigWriter::saveChanges(taken, chosen));
    EXPECT_EQ(VantorelConfig::load(), chosen);
    const json onDisk = json::parse(test::readFile(path));
    EXPECT_EQ(onDisk["activeSkinID"], "ours");
    EXPECT_EQ(onDisk["//note"], "kept by hand");
    EXPECT_EQ(onDisk["terminalFontSize"], 18);
    ASSERT_TRUE(turnLoopUntil([&] { return follower.isQuiet(); }));
    EXPECT_EQ(VantorelConfig::load(), chosen);
}
