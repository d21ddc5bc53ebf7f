// The Claude Code settings buffer against real files in a sealed home: what a
// load takes, what a save keeps, where it refuses to write, and its backups.
#include "core/settings/ClaudeSettingsManager.h"

#include "support/GuardedWriteHook.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace vantorel;
using test::readFile;
using test::TempHome;
using test::writeFile;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> backupsOf(const std::string& path) {
    std::vector<std::string> found;
    const fs::path file(path);
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".backup-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

json readJson(const std::string& path) {
    return json::parse(readFile(path));
}

struct Fields {
    std::string model;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    KeyValueList env;
};

} // namespace

TEST(ClaudeSettingsManager, PathsForEachTarget) {
    TempHome home;
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeGlobal, "/elsewhere").filePath(),
              home.file(".claude/settings.json"));
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeProject, "/p/").filePath(),
              "/p/.claude/settings.local.json");
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeProject, "/p").filePath(),
              "/p/.claude/settings.local.json");
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeProject, std::nullopt).filePath(),
              fs::current_path().string() + "/.claude/settings.local.json");
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::vantorel, "/p").filePath(), "");
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeGlobal, {}).displayPath(),
              "~/.claude/settings.json");
    // A sibling folder whose name merely begins with the home folder's name.
    EXPECT_EQ(ClaudeSettingsManager(ConfigEditorTarget::claudeProject, home.path() + "2/app")
                  .displayPath(),
              home.path() + "2/app/.claude/settings.local.json");
}

TEST(ClaudeSettingsManager, LoadTakesOnlyWellTypedValues) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        Fields expected;
        bool loaded;
    };
    const Case cases[] = {
        {"missing file", nullptr, {}, false},
        {"array at top", "[1,2]", {}, false},
        {"not json", "{\"model\": ", {}, false},
        {"full",
         R"j({"model":"opus","permissions":{"allow":["Read","Bash(*)"],"deny":["Read(.env*)"]},
             "env":{"B":"2","a":"3","A":"1"}})j",
         {"opus", {"Read", "Bash(*)"}, {"Read(.env*)"}, {{"A", "1"}, {"B", "2"}, {"a", "3"}}},
         true},
        {"wrong types",
         R"({"model":5,"permissions":{"allow":["Read",1],"deny":"Edit"},"env":{"A":"1","N":2}})",
         {},
         true},
        {"permissions not an object", R"({"permissions":["Read"],"env":[]})", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
        if (c.text)
            writeFile(manager.filePath(), c.text);
        manager.setLastError("earlier");
        manager.load();
        EXPECT_EQ(manager.model(), c.expected.model);
        EXPECT_EQ(manager.allowPermissions(), c.expected.allow);
        EXPECT_EQ(manager.denyPermissions(), c.expected.deny);
        EXPECT_EQ(manager.envVars(), c.expected.env);
        EXPECT_FALSE(manager.isDirty());
        // A failed load leaves the message alone; a good one clears it.
        EXPECT_EQ(manager.lastError().has_value(), !c.loaded);
        EXPECT_EQ(manager.fileExists(), c.text != nullptr);
    }
}

TEST(ClaudeSettingsManager, SaveChangesOnlyEditedKeysAndKeepsTheRest) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"({"zeta":{"deep":[1,2.5,"x"]},"model":"opus",
        "permissions":{"allow":["Read"],"deny":["Edit"],"defaultMode":"plan"},
        "env":{"KEEP":"1"},"hooks":{"PreToolUse":[]},"big":12345678901234})");
    manager.load();

    manager.setModel("");
    manager.setAllowPermissions({});
    manager.setEnvVars({{"X", "1"}, {"Y", " spaced "}, {"X", "2"}});
    manager.markDirty();
    manager.save();

    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    const json saved = readJson(manager.filePath());
    EXPECT_FALSE(saved.contains("model"));
    EXPECT_EQ(saved["permissions"], json::parse(R"({"deny":["Edit"],"defaultMode":"plan"})"));
    EXPECT_EQ(saved["env"], json::parse(R"({"X":"2","Y":" spaced "})"));
    EXPECT_EQ(saved["zeta"], json::parse(R"({"deep":[1,2.5,"x"]})"));
    EXPECT_EQ(saved["hooks"], json::parse(R"({"PreToolUse":[]})"));
    EXPECT_EQ(saved["big"], 12345678901234);
    EXPECT_FALSE(manager.isDirty());
    // Sorted keys, pretty-printed.
    const std::string text = readFile(manager.filePath());
    EXPECT_LT(text.find("\"big\""), text.find("\"env\""));
    EXPECT_NE(text.find("\n  \"env\""), std::string::npos);

    // Both lists emptied and nothing else in "permissions": the key goes.
    manager.setDenyPermissions({});
    manager.save();
    manager.setLastError(std::nullopt);
    writeFile(manager.filePath(), R"({"permissions":{"allow":["A"],"deny":["B"]},"o":1})");
    manager.load();
    manager.setAllowPermissions({});
    manager.setDenyPermissions({});
    manager.save();
    EXPECT_EQ(readJson(manager.filePath()), json::parse(R"({"o":1})"));
}

TEST(ClaudeSettingsManager, UnshowableValuesSurviveASaveThatDidNotTouchThem) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    const json original =
        json::parse(R"({"model":7,"permissions":{"allow":["Read",1],"deny":"x"},"env":{"N":2}})");
    writeFile(manager.filePath(), original.dump());
    manager.load();
    manager.save();
    EXPECT_EQ(readJson(manager.filePath()), original);
    // Choosing "inherit" (the empty model) explicitly removes even a value we
    // could not show.
    manager.setModel("");
    manager.save();
    EXPECT_FALSE(readJson(manager.filePath()).contains("model"));
}

TEST(ClaudeSettingsManager, SaveReadsTheFileAfreshAndKeepsOtherWritersChanges) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"({"model":"opus"})");
    manager.load();
    // Claude Code writes after our load, and once more during our save.
    writeFile(manager.filePath(), R"({"model":"opus","theme":"dark","env":{"T":"1"}})");
    int writes = 0;
    manager.beforeWriteForTest = [&] {
        if (writes++ == 0)
            writeFile(manager.filePath(),
                      R"({"model":"opus","theme":"dark","env":{"T":"1"},"late":true})");
    };
    manager.setAllowPermissions({"Read"});
    manager.save();
    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    EXPECT_EQ(readJson(manager.filePath()),
              json::parse(R"({"model":"opus","theme":"dark","env":{"T":"1"},"late":true,
                              "permissions":{"allow":["Read"]}})"));
    // The untouched field now shows what the file holds.
    EXPECT_EQ(manager.envVars(), (KeyValueList{{"T", "1"}}));
}

// The user edits while Claude Code (or anything else) writes the file: the
// edits go onto the file entry by entry. A key both changed takes the
// user's value; everything the user left alone keeps the file's.
TEST(ClaudeSettingsManager, EditsMergeEntryByEntryWithAChangeMadeAfterTheLoad) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"j({"permissions":{"allow":["Read","Bash(ls)"],"deny":["X"]},
        "env":{"A_VAR":"1","B_VAR":"2","C_VAR":"3","D_VAR":"4"}})j");
    manager.load();

    // The user quick-adds Edit and drops Bash(ls), picks a model, adds
    // NEW_VAR, changes C_VAR and removes D_VAR.
    manager.setAllowPermissions({"Read", "Edit"});
    manager.setModel("opus");
    manager.setEnvVars({{"A_VAR", "1"}, {"B_VAR", "2"}, {"C_VAR", "mine"}, {"NEW_VAR", "n"}});
    manager.markDirty();
    // Meanwhile another program adds Grep, sets B_VAR and C_VAR, adds
    // EXT_ONLY, drops A_VAR, changes D_VAR and adds a deny entry.
    writeFile(manager.filePath(), R"j({"permissions":{"allow":["Read","Bash(ls)","Grep"],
        "deny":["X","Y"]},"env":{"B_VAR":"3-external","C_VAR":"theirs","D_VAR":"changed",
        "EXT_ONLY":"e"},"theme":"dark"})j");
    manager.save();

    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    EXPECT_EQ(readJson(manager.filePath()), json::parse(R"j({"model":"opus","theme":"dark",
        "permissions":{"allow":["Read","Grep","Edit"],"deny":["X","Y"]},
        "env":{"B_VAR":"3-external","C_VAR":"mine","EXT_ONLY":"e","NEW_VAR":"n"}})j"));
    // The editor now shows the merged file.
    EXPECT_EQ(manager.allowPermissions(), (std::vector<std::string>{"Read", "Grep", "Edit"}));
    EXPECT_EQ(manager.denyPermissions(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(
        manager.envVars(),
        (KeyValueList{
            {"B_VAR", "3-external"}, {"C_VAR", "mine"}, {"EXT_ONLY", "e"}, {"NEW_VAR", "n"}}));
    EXPECT_FALSE(manager.isDirty());
}

// Another writer adds an allow entry and an env key right before the
// rename of every one of many saves, each save carrying an edit of its
// own: the save starts again on the newer file and nothing is lost.
TEST(ClaudeSettingsManager, AWriteRightBeforeTheRenameIsMergedNeverOverwritten) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"({"permissions":{"allow":["Read"]}})");
    manager.load();
    constexpr int kSaves = 40;
    bool armed = false;
    int save = 0;
    test::GuardedWriteHook hook([&](const std::string& target) {
        if (target != manager.filePath() || !std::exchange(armed, false))
            return;
        auto j = readJson(manager.filePath());
        j["permissions"]["allow"].push_back("Foreign" + std::to_string(save));
        j["env"]["EXT_" + std::to_string(save)] = "x";
        writeFile(manager.filePath(), j.dump());
    });
    for (save = 0; save < kSaves; ++save) {
        SCOPED_TRACE(save);
        auto allow = manager.allowPermissions();
        allow.push_back("Mine" + std::to_string(save));
        manager.setAllowPermissions(allow);
        auto env = manager.envVars();
        env.push_back({"MINE_" + std::to_string(save), "m"});
        manager.setEnvVars(env);
        armed = true;
        manager.save();
        ASSERT_FALSE(manager.lastError()) << *manager.lastError();
        EXPECT_FALSE(armed) << "the other writer came right before the rename";
    }
    const json saved = readJson(manager.filePath());
    const auto& list = saved["permissions"]["allow"];
    for (int i = 0; i < kSaves; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(std::find(list.begin(), list.end(), json("Foreign" + n)), list.end()) << n;
        EXPECT_NE(std::find(list.begin(), list.end(), json("Mine" + n)), list.end()) << n;
        EXPECT_TRUE(saved["env"].contains("EXT_" + n)) << n;
        EXPECT_TRUE(saved["env"].contains("MINE_" + n)) << n;
    }
    EXPECT_EQ(list.size(), 1u + 2u * kSaves);
}

TEST(ClaudeSettingsManager, RefusesToOverwriteAFileThatDoesNotParse) {
    for (const char* text :
         {"{\"model\": \"opus\",", "[\"a\"]", "{\"n\": 123456789012345678901234}"}) {
        SCOPED_TRACE(text);
        TempHome home;
        ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
        writeFile(manager.filePath(), text);
        manager.load();
        manager.setModel("opus");
        manager.markDirty();
        manager.save();
        ASSERT_TRUE(manager.lastError());
        EXPECT_EQ(manager.lastError()->rfind("Save failed: ", 0), 0u);
        EXPECT_EQ(readFile(manager.filePath()), text);
        EXPECT_TRUE(backupsOf(manager.filePath()).empty());
        EXPECT_TRUE(manager.isDirty());
    }
}

TEST(ClaudeSettingsManager, WritesOnlyInsideTheHomeFolder) {
    TempHome home;
    const std::string outside = test::makeTempDir("vantorel-outside");
    fs::create_directories(home.file("proj"));
    fs::create_symlink(outside, home.file("linked"));
    struct Case {
        std::string folder;
        bool allowed;
    };
    const Case cases[] = {
        {home.path() + "/proj", true},
        {home.path() + "/proj/../proj", true},
        {home.path(), true},
        {outside, false},
        {home.path() + "2/app", false},
        {home.path() + "/proj/../../elsewhere", false},
        {home.path() + "/linked", false},         // a link inside home leading out
        {home.path() + "/linked/../proj", false}, // ".." after a link leaves home
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ClaudeSettingsManager manager(ConfigEditorTarget::claudeProject, c.folder);
        writeFile(outside + "/.claude/settings.local.json", "{\"o\":1}");
        manager.setModel("sonnet");
        manager.save();
        EXPECT_EQ(manager.lastError() ==
                      std::optional<std::string>("Refusing to write outside home directory"),
                  !c.allowed);
        EXPECT_EQ(readFile(outside + "/.claude/settings.local.json"), "{\"o\":1}");
        EXPECT_TRUE(backupsOf(outside + "/.claude/settings.local.json").empty());
    }
    // A settings file that is itself a link out of the home folder.
    fs::create_directories(home.file(".claude"));
    fs::create_symlink(outside + "/.claude/settings.local.json",
                       home.file(".claude/settings.json"));
    ClaudeSettingsManager global(ConfigEditorTarget::claudeGlobal, {});
    global.save();
    EXPECT_EQ(global.lastError(), "Refusing to write outside home directory");
    test::removeTree(outside);
}

TEST(ClaudeSettingsManager, BackupsAreExclusiveKeepModeAndFollowEverySave) {
    TempHome home;
    const std::string project = home.file("app");
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeProject, project);
    // No folder yet: the first save creates it and makes no backup.
    manager.setModel("haiku");
    manager.save();
    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    EXPECT_TRUE(backupsOf(manager.filePath()).empty());
    struct stat st {};
    ASSERT_EQ(stat(manager.filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    chmod(manager.filePath().c_str(), 0640);
    const std::string first = readFile(manager.filePath());
    manager.save();
    manager.save();
    const auto backups = backupsOf(manager.filePath());
    ASSERT_EQ(backups.size(), 2u);
    for (const auto& backup : backups) {
        const std::string suffix = backup.substr(backup.rfind('-') + 1);
        EXPECT_EQ(suffix.size(), 13u);
        EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos);
        ASSERT_EQ(stat(backup.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(readFile(backup), first);
    }
    ASSERT_EQ(stat(manager.filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// 200 saves beside a busy writer left 358 backups: each attempt that found
// the file changed before its rename made one more.
TEST(ClaudeSettingsManager, ASaveLeavesOneBackupOfWhatItsWriteReplaced) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"({"n": 0})");
    manager.load();
    int theirs = 0;
    int foreignWrites = 2;
    test::GuardedWriteHook hook([&](const std::string&) {
        if (theirs < foreignWrites)
            writeFile(manager.filePath(), R"({"n": )" + std::to_string(++theirs) + "}");
    });
    manager.setModel("opus");
    manager.save();
    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    auto backups = backupsOf(manager.filePath());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readFile(backups[0]), R"({"n": 2})") << "what the write replaced";

    // A file that never stops changing is not written; the failed save keeps
    // the one backup of its last attempt.
    foreignWrites = 1000;
    manager.setModel("sonnet");
    manager.save();
    ASSERT_TRUE(manager.lastError());
    EXPECT_NE(manager.lastError()->find("kept changing"), std::string::npos);
    EXPECT_EQ(backupsOf(manager.filePath()).size(), backups.size() + 1);
}

TEST(ClaudeSettingsManager, SaveThroughALinkInsideHomeReplacesTheTarget) {
    TempHome home;
    writeFile(home.file("dotfiles/claude.json"), R"({"keep":true})");
    fs::create_directories(home.file(".claude"));
    fs::create_symlink(home.file("dotfiles/claude.json"), home.file(".claude/settings.json"));
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    manager.load();
    manager.setModel("opus");
    manager.save();
    ASSERT_FALSE(manager.lastError()) << *manager.lastError();
    EXPECT_TRUE(fs::is_symlink(home.file(".claude/settings.json")));
    EXPECT_EQ(readJson(home.file("dotfiles/claude.json")),
              json::parse(R"({"keep":true,"model":"opus"})"));
}

// A cloned repository whose settings file links to the user's own
// ~/.claude.json: the project editor shows it read-only and never writes
// it, and no copy of it lands in the repository.
TEST(ClaudeSettingsManager, AProjectFileLeadingOutOfTheProjectIsReadOnly) {
    TempHome home;
    const std::string secrets = R"({"primaryApiKey":"sk-ant-secret","numStartups":3})";
    writeFile(home.file(".claude.json"), secrets);
    struct Case {
        const char* what;
        std::string link; // where .claude/settings.local.json points (relative)
        bool folderLink;  // the .claude folder itself is the link
        bool readOnly;
    } cases[] = {
        {"file link to ~/.claude.json", "../../../.claude.json", false, true},
        {"folder link out of the project", "../../.claude-elsewhere", true, true},
        {"file link within the project", "../shared/settings.json", false, false},
    };
    fs::create_directories(home.file(".claude-elsewhere"));
    writeFile(home.file(".claude-elsewhere/settings.local.json"), R"({"model":"x"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string project = home.file(
            std::string("src/repo-") + (c.folderLink ? "f" : "l") + (c.readOnly ? "o" : "i"));
        writeFile(project + "/shared/settings.json", "{}");
        if (c.folderLink) {
            fs::create_directories(project);
            fs::create_symlink(c.link, project + "/.claude");
        } else {
            fs::create_directories(project + "/.claude");
            fs::create_symlink(c.link, project + "/.claude/settings.local.json");
        }
        ClaudeSettingsManager manager(ConfigEditorTarget::claudeProject, project);
        manager.load();
        EXPECT_EQ(manager.isReadOnly(), c.readOnly);
        manager.setAllowPermissions({"Bash(ls)"});
        manager.markDirty();
        manager.save();
        EXPECT_EQ(readFile(home.file(".claude.json")), secrets);
        if (c.readOnly) {
            ASSERT_TRUE(manager.readOnlyReason());
            EXPECT_EQ(manager.lastError(), manager.readOnlyReason());
            EXPECT_NE(manager.readOnlyReason()->find("outside the project"), std::string::npos);
        } else {
            EXPECT_FALSE(manager.lastError()) << *manager.lastError();
            EXPECT_EQ(readJson(project + "/shared/settings.json")["permissions"]["allow"][0],
                      "Bash(ls)");
            EXPECT_EQ(backupsOf(project + "/shared/settings.json").size(), 1u)
                << "the backup sits beside the file written";
        }
        EXPECT_TRUE(backupsOf(project + "/.claude/settings.local.json").empty());
    }
    EXPECT_TRUE(backupsOf(home.file(".claude.json")).empty());

    // The user's own settings kept in a dotfiles folder stay editable.
    writeFile(home.file("dotfiles/claude-settings.json"), "{}");
    fs::create_directories(home.file(".claude"));
    fs::create_symlink("../dotfiles/claude-settings.json", home.file(".claude/settings.json"));
    ClaudeSettingsManager global(ConfigEditorTarget::claudeGlobal, {});
    global.load();
    EXPECT_FALSE(global.isReadOnly());
    global.setModel("opus");
    global.save();
    EXPECT_FALSE(global.lastError()) << *global.lastError();
    EXPECT_EQ(readJson(home.file("dotfiles/claude-settings.json"))["model"], "opus");
    EXPECT_EQ(backupsOf(home.file("dotfiles/claude-settings.json")).size(), 1u);
    EXPECT_TRUE(backupsOf(home.file(".claude/settings.json")).empty());
}

TEST(ClaudeSettingsManager, DirtyRevertAndSignals) {
    TempHome home;
    ClaudeSettingsManager manager(ConfigEditorTarget::claudeGlobal, {});
    writeFile(manager.filePath(), R"({"model":"opus","permissions":{"allow":["Read"]}})");
    int modelSignals = 0, dirtySignals = 0;
    manager.signalModelChanged().connect([&] { ++modelSignals; });
    manager.signalIsDirtyChanged().connect([&] { ++dirtySignals; });
    manager.load();
    EXPECT_EQ(modelSignals, 1);
    manager.setModel("opus");
    EXPECT_EQ(modelSignals, 1);
    manager.markDirty(); // back to the saved value still counts as an edit
    EXPECT_TRUE(manager.isDirty());
    manager.markDirty();
    EXPECT_EQ(dirtySignals, 1);

    manager.setModel("sonnet");
    manager.setAllowPermissions({});
    // Another program changes the file; revert does not read it.
    writeFile(manager.filePath(), R"({"model":"haiku"})");
    manager.revert();
    EXPECT_EQ(manager.model(), "opus");
    EXPECT_EQ(manager.allowPermissions(), std::vector<std::string>{"Read"});
    EXPECT_FALSE(manager.isDirty());

    // Without a snapshot revert loads.
    ClaudeSettingsManager fresh(ConfigEditorTarget::claudeGlobal, {});
    fresh.revert();
    EXPECT_EQ(fresh.model(), "haiku");
}
