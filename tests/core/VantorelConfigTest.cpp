#include "core/config/VantorelConfig.h"
#include "core/UserNotices.h"
#include "core/config/VantorelConfigCache.h"
#include "core/config/VantorelConfigWriter.h"
#include "support/GuardedWriteHook.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

using namespace vantorel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
json defaultsJson() {
    return VantorelConfig{}.encode();
}
} // namespace

TEST(VantorelConfig, MissingFileIsCreatedWithSortedDefaults) {
    test::TempHome home;
    const auto config = VantorelConfig::load();
    EXPECT_EQ(config, VantorelConfig{});
    const auto text = test::readFile(VantorelConfig::configURL());
    const auto written = json::parse(text);
    EXPECT_FALSE(written.contains("activeSkinID"));
    EXPECT_EQ(written["homeDirectory"], "~/development");
    EXPECT_LT(text.find("allowedDirectories"), text.find("terminalFontSize"));
    EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
    EXPECT_EQ(home.file(".local/share/dev.vantorel/config.json"), VantorelConfig::configURL());
}

TEST(VantorelConfig, DecodingIsStrictAboutEveryType) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        bool readable;
    } cases[] = {
        {"int for float", [](json& j) { j["terminalFontSize"] = 14; }, true},
        {"bool for bool", [](json& j) { j["autoSaveMarkdown"] = false; }, true},
        {"null optional", [](json& j) { j["activeSkinID"] = nullptr; }, true},
        {"unknown key", [](json& j) { j["//comment"] = "x"; }, true},
        {"int for bool", [](json& j) { j["autoSaveMarkdown"] = 1; }, false},
        {"bool for number", [](json& j) { j["terminalFontSize"] = true; }, false},
        {"string for number", [](json& j) { j["autoSaveDelaySeconds"] = "2"; }, false},
        {"non-string in list", [](json& j) { j["blockedCommands"].push_back(3); }, false},
        {"null required", [](json& j) { j["defaultShell"] = nullptr; }, false},
        {"missing required", [](json& j) { j.erase("claudeConfigPath"); }, false},
        {"number optional", [](json& j) { j["activeSkinID"] = 5; }, false},
        {"not an object", [](json& j) { j = json::array(); }, false},
    };
    for (const auto& c : cases) {
        json j = defaultsJson();
        c.edit(j);
        EXPECT_EQ(VantorelConfig::decode(j).has_value(), c.readable) << c.name;
    }
    json j = defaultsJson();
    j["terminalFontSize"] = 14;
    EXPECT_EQ(VantorelConfig::decode(j)->terminalFontSize, 14.0);
}

namespace {

// What the user has set, besides the defaults: each must survive a repair.
json usersFile() {
    json j = defaultsJson();
    j["defaultShell"] = "/usr/bin/fish";
    j["terminalFontSize"] = 15.5;
    j["activeSkinID"] = "neon";
    j["allowedDirectories"] = {"~/work"};
    j["//note"] = "kept by hand";
    return j;
}

std::vector<std::string> noticesNow() {
    return UserNotices::shared().pending();
}

// As the window does when it shows them.
void dismissNotices() {
    (void)UserNotices::shared().take();
}

// The backups beside the configuration file.
std::vector<std::string> backups(const std::string& configPath) {
    std::vector<std::string> found;
    const auto folder = fs::path(configPath).parent_path();
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("config.json.backup-", 0) == 0)
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Gives the file a modification time well in the past, as files the user
// has not touched for a while have.
void ageFile(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

// One value of the wrong type takes its default alone: the user's other
// keys (unknown ones too) stay in the value and in the file, the old text is
// kept beside it, and the user is told which key was set back.
TEST(VantorelConfig, AValueOfTheWrongTypeFallsBackAloneAndTheOldTextIsKept) {
    const VantorelConfig defaults;
    struct Case {
        const char* key;
        json bad;
        const char* told; // what the value should have been
        std::function<bool(const VantorelConfig&)> isDefault;
    } cases[] = {
        {"terminalFontSize", "big", "a number",
         [&](const auto& c) { return c.terminalFontSize == defaults.terminalFontSize; }},
        {"autoSaveDelaySeconds", true, "a number",
         [&](const auto& c) { return c.autoSaveDelaySeconds == defaults.autoSaveDelaySeconds; }},
        {"autoSaveMarkdown", 1, "true or false",
         [&](const auto& c) { return c.autoSaveMarkdown == defaults.autoSaveMarkdown; }},
        {"defaultShell", nullptr, "text",
         [&](const auto& c) { return c.defaultShell == defaults.defaultShell; }},
        {"allowedDirectories", "~/work", "a list of text",
         [&](const auto& c) { return c.allowedDirectories == defaults.allowedDirectories; }},
        {"blockedCommands",
         {"rm -rf /", 3},
         "a list of text",
         [&](const auto& c) { return c.blockedCommands == defaults.blockedCommands; }},
        {"sessionColorPalette", json::object(), "a list of text",
         [&](const auto& c) { return c.sessionColorPalette == defaults.sessionColorPalette; }},
        {"activeSkinID", 5, "text", [](const auto& c) { return !c.activeSkinID; }},
        {"homeDirectory", false, "text",
         [](const auto& c) { return c.homeDirectory == "~/development"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        test::TempHome home;
        dismissNotices();
        const auto path = VantorelConfig::configURL();
        json file = usersFile();
        file[c.key] = c.bad;
        const std::string oldText = file.dump(2);
        test::writeFile(path, oldText);

        const auto config = VantorelConfig::load();
        EXPECT_TRUE(c.isDefault(config));
        const json onDisk = json::parse(test::readFile(path));
        EXPECT_EQ(onDisk["//note"], "kept by hand");
        for (const char* kept :
             {"defaultShell", "terminalFontSize", "activeSkinID", "allowedDirectories"}) {
            if (std::string(kept) != c.key) {
                EXPECT_EQ(onDisk[kept], file[kept]) << kept;
            }
        }
        if (std::string(c.key) != "defaultShell") {
            EXPECT_EQ(config.defaultShell, "/usr/bin/fish");
        }
        EXPECT_TRUE(VantorelConfig::decode(onDisk)) << "the file now reads back as it is";
        EXPECT_EQ(*VantorelConfig::decode(onDisk), config);

        const auto kept = backups(path);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(test::readFile(kept[0]), oldText);
        const auto notices = noticesNow();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(std::string(c.key) + " (was not " + c.told + ")"),
                  std::string::npos)
            << notices[0];
        EXPECT_NE(notices[0].find(fs::path(kept[0]).filename().string()), std::string::npos)
            << notices[0];

        // Read again: nothing more to set back, nobody told twice.
        dismissNotices();
        EXPECT_EQ(VantorelConfig::load(), config);
        EXPECT_TRUE(noticesNow().empty());
        EXPECT_EQ(backups(path).size(), 1u);
    }
}

// A file of an older layout and one without a home directory lose nothing:
// the missing keys get their defaults, quietly, without a backup.
TEST(VantorelConfig, MissingKeysAreFilledInAndEverythingElseStays) {
    test::TempHome home;
    dismissNotices();
    const auto path = VantorelConfig::configURL();

    json older = usersFile();
    older.erase("blockedCommands");
    older.erase("homeDirectory");
    test::writeFile(path, older.dump());
    const auto config = VantorelConfig::load();
    EXPECT_EQ(config.blockedCommands, VantorelConfig{}.blockedCommands);
    EXPECT_EQ(config.homeDirectory, "~/development");
    EXPECT_EQ(config.activeSkinID, "neon");
    EXPECT_EQ(config.defaultShell, "/usr/bin/fish");
    const auto onDisk = json::parse(test::readFile(path));
    EXPECT_EQ(onDisk["homeDirectory"], "~/development");
    EXPECT_EQ(onDisk["blockedCommands"], json(VantorelConfig{}.blockedCommands));
    EXPECT_EQ(onDisk["terminalFontSize"], 15.5);
    EXPECT_EQ(onDisk["//note"], "kept by hand");
    EXPECT_TRUE(backups(path).empty());
    EXPECT_TRUE(noticesNow().empty());

    // "activeSkinID": null reads as absent and is left to the next save.
    json noSkin = usersFile();
    noSkin["activeSkinID"] = nullptr;
    test::writeFile(path, noSkin.dump());
    EXPECT_FALSE(VantorelConfig::load().activeSkinID);
    EXPECT_TRUE(backups(path).empty());
}

// Text that is no JSON object at all: the defaults are used and written,
// the text is kept beside the file and the user told where. An empty file
// holds nothing to keep.
TEST(VantorelConfig, TextThatIsNotAnObjectIsKeptAsABackupAndTheDefaultsServe) {
    {
        test::TempHome home;
        dismissNotices();
        const auto path = VantorelConfig::configURL();
        test::writeFile(path, "");
        EXPECT_EQ(VantorelConfig::load(), VantorelConfig{});
        EXPECT_EQ(VantorelConfig::decode(json::parse(test::readFile(path))), VantorelConfig{});
        EXPECT_TRUE(backups(path).empty()) << "an empty backup was made";
        const auto notices = noticesNow();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("was empty"), std::string::npos) << notices[0];
    }
    for (const char* junk : {"{", "\xff\xfe garbage", "[1,2]", "{\"defaultShell\": \"/bin/sh\""}) {
        SCOPED_TRACE(junk);
        test::TempHome home;
        dismissNotices();
        const auto path = VantorelConfig::configURL();
        test::writeFile(path, junk);
        EXPECT_EQ(VantorelConfig::load(), VantorelConfig{});
        EXPECT_EQ(VantorelConfig::decode(json::parse(test::readFile(path))), VantorelConfig{});
        const auto kept = backups(path);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(test::readFile(kept[0]), junk);
        const auto notices = noticesNow();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("was not valid JSON"), std::string::npos) << notices[0];
    }
}

// A file too large or nested too deep is not parsed, never written, and the
// defaults serve; readers and writers alike leave it as it is, and the user
// is told once. Once it is fixed, it is read.
TEST(VantorelConfig, FilesTooLargeOrNestedTooDeepAreLeftUntouched) {
    const size_t deep = 1'000'000;
    json many = usersFile();
    many["allowedDirectories"] = json::array();
    for (size_t i = 0, size = 0; size <= VantorelConfigCache::kMaxFileBytes; ++i) {
        const std::string folder = "~/projects/folder-" + std::to_string(i);
        size += folder.size() + 3;
        many["allowedDirectories"].push_back(folder);
    }
    std::string nestedUnknownKey = usersFile().dump();
    nestedUnknownKey.pop_back();
    nestedUnknownKey += ",\"x\":" + std::string(deep, '[') + std::string(deep, ']') + "}";
    std::string slightlyDeep = usersFile().dump();
    slightlyDeep.pop_back();
    slightlyDeep += ",\"x\":" + std::string(65, '[') + std::string(65, ']') + "}";
    std::string deepButQuoted = usersFile().dump();
    deepButQuoted.pop_back();
    deepButQuoted += ",\"x\":\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"}";

    struct Case {
        const char* name;
        std::string text;
        const char* told; // empty: read as usual
    } cases[] = {
        {"an unknown key nested a million deep (2 MB)", nestedUnknownKey, "is larger than 1 MB"},
        {"over 1 MB of allowed directories", many.dump(), "is larger than 1 MB"},
        {"65 levels", slightlyDeep, "nests more than 64 levels deep"},
        {"brackets inside a string", deepButQuoted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        dismissNotices();
        const auto path = VantorelConfig::configURL();
        test::writeFile(path, c.text);
        const auto config = VantorelConfig::load();
        if (!*c.told) {
            EXPECT_EQ(config.defaultShell, "/usr/bin/fish");
            EXPECT_TRUE(noticesNow().empty());
            continue;
        }
        EXPECT_EQ(config, VantorelConfig{});
        auto notices = noticesNow();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.told), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("leaves the file as it is"), std::string::npos) << notices[0];

        dismissNotices();
        EXPECT_EQ(VantorelConfig::load(), VantorelConfig{});
        EXPECT_TRUE(noticesNow().empty()) << "told once per version of the file";
        VantorelConfig edited = config;
        edited.activeSkinID = "other";
        const auto saved = VantorelConfigWriter::saveChanges(config, edited);
        ASSERT_FALSE(saved.ok());
        EXPECT_NE(saved.error().find("it was left as it is"), std::string::npos) << saved.error();
        EXPECT_EQ(test::readFile(path), c.text) << "the user's file was changed";
        EXPECT_TRUE(backups(path).empty());

        test::writeFile(path, usersFile().dump());
        EXPECT_EQ(VantorelConfig::load().defaultShell, "/usr/bin/fish");
    }
}

// The file is parsed once per version: a load finds an unchanged file by its
// identity and time alone. A change in place (new time), a new file renamed
// over it (new identity) and a rewrite within the same clock tick (same
// stamp, recent time: compared by content) are each seen.
TEST(VantorelConfig, LoadReadsTheFileAgainOnlyWhenItChanged) {
    test::TempHome home;
    dismissNotices();
    const auto path = VantorelConfig::configURL();
    const time_t past = ::time(nullptr) - 3600;
    json file = usersFile();
    test::writeFile(path, file.dump());
    ageFile(path, past);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15.5);

    // Same size, same time, same file: taken for unchanged, not read.
    file["terminalFontSize"] = 16.5;
    test::writeFile(path, file.dump());
    ageFile(path, past);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 15.5) << "the file was read again";

    ageFile(path, past + 1);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 16.5) << "a new time went unseen";

    file["terminalFontSize"] = 17.5;
    const std::string replacement = path + ".new";
    test::writeFile(replacement, file.dump());
    ageFile(replacement, past + 1);
    ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 17.5) << "a new file went unseen";

    // Written twice within a clock tick: the time says nothing yet.
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), now, 0), 0);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 17.5);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    file["terminalFontSize"] = 18.5;
    test::writeFile(path, file.dump());
    const timespec same[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), same, 0), 0);
    EXPECT_EQ(VantorelConfig::load().terminalFontSize, 18.5) << "a rewrite in the same tick";

    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(VantorelConfig::load(), VantorelConfig{});
    EXPECT_TRUE(fs::is_regular_file(path)) << "a removed file is created again";
}

TEST(VantorelConfig, SaveFailureIsLoggedAndReported) {
    test::TempHome home;
    // The support folder's place is taken by a plain file.
    test::writeFile(home.file(".local/share/dev.vantorel"), "not a folder");
    test::LogCapture logs;
    const auto config = VantorelConfig::load();
    EXPECT_EQ(config, VantorelConfig{});
    EXPECT_FALSE(config.save().ok());
    const auto messages = logs.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Failed to create config directory: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages.back().rfind("Failed to save config: ", 0), 0u) << messages.back();
    EXPECT_EQ(test::readFile(home.file(".local/share/dev.vantorel")), "not a folder");
}

TEST(VantorelConfig, ConcurrentLoadsWriteTheDefaultsOnce) {
    test::TempHome home;
    std::vector<VantorelConfig> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r] { r = VantorelConfig::load(); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, VantorelConfig{});
    struct stat st {};
    ASSERT_EQ(stat(VantorelConfig::configURL().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Another program writes the file between our read and the rename of the
// repaired text: its text stays, and ours is not forced over it.
TEST(VantorelConfig, ARepairDoesNotOverwriteAWriteThatCameFirst) {
    test::TempHome home;
    dismissNotices();
    const auto path = VantorelConfig::configURL();
    json file = usersFile();
    file["terminalFontSize"] = "big";
    test::writeFile(path, file.dump(2));
    json theirs = usersFile();
    theirs["defaultShell"] = "/bin/dash";
    const std::string theirText = theirs.dump(2);
    int writes = 0;
    {
        test::GuardedWriteHook other([&](const std::string& target) {
            if (target == path && ++writes == 1)
                test::writeFile(target, theirText);
        });
        (void)VantorelConfig::load();
    }
    EXPECT_GE(writes, 1) << "the repair was not written";
    EXPECT_EQ(test::readFile(path), theirText);
    dismissNotices();
}
