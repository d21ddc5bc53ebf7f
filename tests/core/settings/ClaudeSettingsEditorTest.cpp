// The Claude Code settings editor's behaviour in a sealed home: scope texts
// and badges, edits marking the buffer dirty, "Create File", the project's
// command templates, installed plugins and companion files.
#include "core/settings/ClaudeSettingsEditorModel.h"
#include "core/settings/InstalledPlugins.h"
#include "core/settings/ProjectCommands.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <sys/stat.h>

using namespace vantorel;
using test::readFile;
using test::TempHome;
using test::writeFile;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// A global target offers no inherit entry and never shows Create File or the inherit badges. A
// fresh project target shows the button and all three badges.
TEST(ClaudeSettingsEditor, ScopeDecidesTitleChoicesAndBadges) {
    TempHome home;
    ClaudeSettingsEditorModel global(ConfigEditorTarget::claudeGlobal, std::nullopt);
    global.appear();
    EXPECT_EQ(global.title(), "Claude Global Settings");
    EXPECT_EQ(global.modelChoices().front().label, "Opus 4.6 (1M)");
    EXPECT_EQ(global.modelChoices().size(), 6u);
    EXPECT_FALSE(global.showsCreateFile());
    EXPECT_FALSE(global.showsModelBadge() || global.showsPermissionsBadge() ||
                 global.showsEnvBadge());

    ClaudeSettingsEditorModel project(ConfigEditorTarget::claudeProject, home.file("app"));
    project.appear();
    EXPECT_EQ(project.title(), "Claude Project Settings");
    // The project list starts with an empty value meaning inherit, so editModel("") later brings
    // the model badge back.
    EXPECT_EQ(project.modelChoices().front().label, "Inherit from global");
    EXPECT_EQ(project.modelChoices().front().value, "");
    EXPECT_TRUE(project.showsCreateFile());
    EXPECT_TRUE(project.showsModelBadge() && project.showsPermissionsBadge() &&
                project.showsEnvBadge());
    project.editAllow({"Read"});
    EXPECT_FALSE(project.showsPermissionsBadge()); // needs both lists empty
    // Any model value hides the model badge; going back to the empty inherit value restores it.
    project.editModel("opus");
    EXPECT_FALSE(project.showsModelBadge());
    project.editModel("");
    EXPECT_TRUE(project.showsModelBadge());
    // Two entries share a label; their values tell them apart.
    EXPECT_EQ(ClaudeSettingsChoices::modelIndex(ConfigEditorTarget::claudeGlobal, "sonnet"), 3u);
    EXPECT_EQ(ClaudeSettingsChoices::modelIndex(ConfigEditorTarget::claudeGlobal, "custom"),
              std::nullopt);
}

TEST(ClaudeSettingsEditor, EveryEditMarksDirtyEvenWithTheSameValue) {
    TempHome home;
    // The file names a model that no choice lists; appear must load it as it is rather than snap
    // it to a choice.
    writeFile(home.file(".claude/settings.json"), R"({"model":"custom-model"})");
    ClaudeSettingsEditorModel editor(ConfigEditorTarget::claudeGlobal, std::nullopt);
    editor.appear();
    EXPECT_EQ(editor.manager().model(), "custom-model"); // kept though no choice offers it
    using Edit = std::function<void(ClaudeSettingsEditorModel&)>;
    // Each edit writes a value already held: the same model, or empty lists and env. revert cleans
    // the buffer before each edit, so the dirty flag can only come from the edit call itself.
    for (const Edit& edit :
         {Edit([](auto& e) { e.editModel("custom-model"); }),
          Edit([](auto& e) { e.editAllow({}); }), Edit([](auto& e) { e.editDeny({}); }),
          Edit([](auto& e) { e.editEnv({}); })}) {
        editor.manager().revert();
        ASSERT_FALSE(editor.manager().isDirty());
        edit(editor);
        EXPECT_TRUE(editor.manager().isDirty());
    }
}

TEST(ClaudeSettingsEditor, CreateFileWritesAndReloadsOrKeepsEditsAndShowsTheFailure) {
    TempHome home;
    ClaudeSettingsEditorModel editor(ConfigEditorTarget::claudeProject, home.file("app"));
    editor.appear();
    editor.editAllow({"Read"});
    // createAndLoad writes the project file with the pending allow edit and reloads it. The button
    // goes away and the buffer is clean, yet it still holds Read.
    editor.createAndLoad();
    EXPECT_FALSE(editor.showsCreateFile());
    EXPECT_FALSE(editor.manager().isDirty());
    EXPECT_EQ(editor.manager().allowPermissions(), Strings{"Read"});

    // Outside the home folder: the edits stay and the message is visible.
    const std::string outside = test::makeTempDir("vantorel-outside");
    ClaudeSettingsEditorModel refused(ConfigEditorTarget::claudeProject, outside);
    refused.appear();
    refused.editModel("opus");
    refused.createAndLoad();
    EXPECT_EQ(refused.manager().model(), "opus");
    EXPECT_TRUE(refused.manager().isDirty());
    EXPECT_EQ(refused.manager().lastError(), "Refusing to write outside home directory");
    // After revert, an error set by hand still shows through errorOutsideSaveBar.
    refused.manager().revert();
    refused.manager().setLastError("Failed to create commands: x");
    EXPECT_EQ(refused.errorOutsideSaveBar(), "Failed to create commands: x");
    // The outside folder is not under TempHome, so it is removed here by hand.
    test::removeTree(outside);
}

TEST(ProjectCommands, TemplatesListingAndHint) {
    TempHome home;
    const std::string project = home.file("app");
    ClaudeSettingsEditorModel editor(ConfigEditorTarget::claudeProject, project);
    editor.appear();
    // At appear no commands folder exists yet.
    EXPECT_FALSE(editor.commandsExist());
    // Another program wrote plan.md since the scan: it stays as it is.
    writeFile(project + "/.claude/commands/plan.md", "mine");
    // Writes the missing templates and leaves the existing plan.md as it is; commandFiles then
    // lists all five in sorted order.
    editor.createCommandStructure();
    EXPECT_TRUE(editor.commandsExist());
    EXPECT_EQ(editor.commandFiles(),
              (Strings{"architecture.md", "deploy.md", "plan.md", "review.md", "status.md"}));
    EXPECT_EQ(readFile(project + "/.claude/commands/plan.md"), "mine");
    EXPECT_EQ(readFile(project + "/.claude/commands/review.md"),
              "<!-- Code review checklist and quality guidelines for this project.\n     Use as "
              "/project:review to run a structured review on recent changes. -->");
    // The hint uses the first listed file, architecture.md, with .md dropped.
    EXPECT_EQ(ProjectCommands::hint(editor.commandFiles()),
              "Use as /project:architecture in Claude Code");
    // No entry whose name starts with a dot may remain in the commands folder.
    for (const auto& entry : fs::directory_iterator(project + "/.claude/commands"))
        EXPECT_EQ(entry.path().filename().string().front() == '.', false) << entry.path();

    // Both .md suffixes go, so notes.md.md gives /notes; with no files the hint falls back to
    // /project:cmd.
    EXPECT_EQ(ProjectCommands::commandName("notes.md.md"), "/notes");
    EXPECT_EQ(ProjectCommands::hint({}), "Use as /project:cmd in Claude Code");
    writeFile(home.file("other/.claude/commands/notes.txt"), "x");
    writeFile(home.file("other/.claude/commands/Zeta.md"), "x");
    writeFile(home.file("other/.claude/commands/alpha.md"), "x");
    writeFile(home.file("other/.claude/commands/UP.MD"), "x");
    // scan keeps only names ending in lower-case .md, so notes.txt and UP.MD are left out. It
    // sorts by byte order, putting Zeta.md before alpha.md.
    EXPECT_EQ(ProjectCommands::scan(home.file("other"))->files, (Strings{"Zeta.md", "alpha.md"}));
    // A plain file where the folder should be: it exists, lists nothing.
    writeFile(home.file("third/.claude/commands"), "x");
    // A plain file named commands still makes exists true but lists nothing.
    const auto odd = ProjectCommands::scan(home.file("third"));
    EXPECT_TRUE(odd->exists);
    EXPECT_TRUE(odd->files.empty());
    // No project path gives nullopt rather than an empty listing.
    EXPECT_EQ(ProjectCommands::scan(std::nullopt), std::nullopt);
}

TEST(ProjectCommands, ALinkInPlaceIsNotFollowed) {
    TempHome home;
    const std::string commands = home.file("app/.claude/commands");
    fs::create_directories(commands);
    // review.md is a dangling link to a home file; createTemplates must succeed without creating
    // the link's target, and the link itself stays in place.
    fs::create_symlink(home.file("victim.md"), commands + "/review.md"); // dangling
    ASSERT_TRUE(ProjectCommands::createTemplates(home.file("app")));
    EXPECT_FALSE(fs::exists(home.file("victim.md")));
    EXPECT_TRUE(fs::is_symlink(commands + "/review.md"));
}

// A project with ".claude -> ../.claude" got the templates in the global
// ~/.claude/commands; "commands -> /elsewhere" wrote outside the project.
TEST(ProjectCommands, LinksOutOfTheProjectAreNotWrittenThrough) {
    TempHome home;
    const std::string app = home.file("work/app");
    const std::string elsewhere = home.file("elsewhere");
    fs::create_directories(app);
    fs::create_directories(elsewhere);
    fs::create_directories(home.file("work/.claude"));
    // written says whether the templates land. Otherwise the call must fail with an error about
    // leaving the project folder, and every outside folder must stay empty.
    const struct {
        const char* label;
        std::function<void()> arrange;
        bool written; // inside the project, through the link
    } cases[] = {
        {"'.claude' leads to the parent's",
         [&] { fs::create_symlink("../.claude", app + "/.claude"); }, false},
        {"'.claude' leads to the global one",
         [&] {
             fs::create_directories(home.file(".claude"));
             fs::create_symlink(home.file(".claude"), app + "/.claude");
         },
         false},
        {"'commands' leads elsewhere",
         [&] {
             fs::create_directories(app + "/.claude");
             fs::create_symlink(elsewhere, app + "/.claude/commands");
         },
         false},
        {"'commands' leads to a missing folder elsewhere",
         [&] {
             fs::create_directories(app + "/.claude");
             fs::create_symlink(elsewhere + "/missing", app + "/.claude/commands");
         },
         false},
        {"'commands' leads to a folder of the project",
         [&] {
             fs::create_directories(app + "/docs/commands");
             fs::create_directories(app + "/.claude");
             // The one accepted link stays inside app, so the templates land in app/docs/commands
             // through it.
             fs::create_symlink("../docs/commands", app + "/.claude/commands");
         },
         true},
    };
    for (const auto& c : cases) {
        // app is rebuilt before each case, so links made for one case never reach the next.
        fs::remove_all(app);
        fs::create_directories(app);
        c.arrange();
        auto created = ProjectCommands::createTemplates(app);
        EXPECT_EQ(static_cast<bool>(created), c.written) << c.label;
        if (!created) {
            EXPECT_NE(created.error().find("leads outside the project folder"), std::string::npos)
                << c.label << ": " << created.error();
        }
        // plan.md is checked through the link path, so in the accepted case it resolves into
        // docs/commands.
        EXPECT_EQ(fs::exists(app + "/.claude/commands/plan.md"), c.written) << c.label;
        for (const std::string& outside :
             {home.file("work/.claude"), home.file(".claude"), elsewhere})
            if (fs::exists(outside)) {
                // Outside folders that exist must stay empty; this catches a stray write that a
                // returned error alone would not show.
                EXPECT_TRUE(fs::is_empty(outside)) << c.label << ": " << outside;
            }
    }
    EXPECT_TRUE(fs::exists(app + "/docs/commands/deploy.md"));
}

TEST(ProjectCommands, AFailureStopsTheRunAndReachesTheEditor) {
    TempHome home;
    // A plain file where the ".claude" folder belongs: nothing can be made.
    writeFile(home.file("blocked/.claude"), "x");
    ClaudeSettingsEditorModel blocked(ConfigEditorTarget::claudeProject, home.file("blocked"));
    blocked.appear();
    blocked.createCommandStructure();
    ASSERT_TRUE(blocked.manager().lastError());
    // rfind at position 0 tests that the message starts with the prefix.
    EXPECT_EQ(blocked.manager().lastError()->rfind("Failed to create commands: ", 0), 0u);
    EXPECT_FALSE(blocked.commandsExist());
    EXPECT_EQ(blocked.errorOutsideSaveBar(), blocked.manager().lastError());

    // A folder that refuses new files partway: the run stops at the first.
    const std::string commands = home.file("app/.claude/commands");
    // The templates are made once and three are then removed, so a rerun has files to create; with
    // the folder read-only, architecture.md and status.md must stay absent while plan.md, never
    // removed, remains.
    ASSERT_TRUE(ProjectCommands::createTemplates(home.file("app")));
    for (const char* name : {"review.md", "architecture.md", "status.md"})
        fs::remove(commands + "/" + name);
    chmod(commands.c_str(), 0500);
    // modesApply records whether mode 0500 really blocks writes; root can still write, so the
    // checks run only when it is true.
    const bool modesApply = access(commands.c_str(), W_OK) != 0; // not so for root
    ClaudeSettingsEditorModel editor(ConfigEditorTarget::claudeProject, home.file("app"));
    editor.createCommandStructure();
    // Write permission comes back before any assertion, so the temporary home can still be removed
    // when a check fails.
    chmod(commands.c_str(), 0700);
    if (modesApply) {
        ASSERT_TRUE(editor.manager().lastError());
        EXPECT_FALSE(fs::exists(commands + "/architecture.md"));
        EXPECT_FALSE(fs::exists(commands + "/status.md"));
        EXPECT_TRUE(fs::exists(commands + "/plan.md"));
    }
}

// parse lists rows when plugins is an array of objects: a missing or non-string plugin becomes
// Unknown, and a non-string scope becomes no scope. Any other shape, a non-object element, or
// invalid JSON is unreadable with no rows.
TEST(InstalledPlugins, ListsRowsOrTellsWhy) {
    using Status = InstalledPlugins::Status;
    struct Case {
        const char* text;
        Status status;
        std::vector<InstalledPlugins::Plugin> rows;
    };
    const Case cases[] = {
        {R"({"plugins":[]})", Status::listed, {}},
        {R"({"plugins":[{"plugin":"fmt","scope":"user"},{"scope":3},{"plugin":1}]})",
         Status::listed,
         {{"fmt", "user"}, {"Unknown", std::nullopt}, {"Unknown", std::nullopt}}},
        {R"({"plugins":{}})", Status::unreadable, {}},
        {R"({"plugins":["x"]})", Status::unreadable, {}},
        {R"({"other":[]})", Status::unreadable, {}},
        {R"([1])", Status::unreadable, {}},
        {"{", Status::unreadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto listing = InstalledPlugins::parse(c.text);
        EXPECT_EQ(listing.status, c.status);
        EXPECT_EQ(listing.plugins, c.rows);
    }
    TempHome home;
    // In the fresh home there is no file, and read reports noFile, which differs from unreadable.
    EXPECT_EQ(InstalledPlugins::read().status, Status::noFile);
    writeFile(home.file(".claude/plugins/installed_plugins.json"),
              R"({"plugins":[{"plugin":"a"}]})");
    EXPECT_EQ(InstalledPlugins::read().plugins.size(), 1u);
}

TEST(CompanionFiles, NonBlankUtf8FilesInTableOrderUntrimmed) {
    TempHome home;
    const std::string project = home.file("app");
    writeFile(project + "/CLAUDE.md", "\n  rules \n\n");
    writeFile(project + "/.claude.json", " \n\t\n");
    writeFile(project + "/.claude/CLAUDE.md", std::string("bad \xff utf8"));
    ClaudeSettingsEditorModel editor(ConfigEditorTarget::claudeProject, project);
    editor.appear();
    EXPECT_EQ(editor.extraConfigFiles(),
              (std::vector<CompanionFiles::Entry>{{"CLAUDE.md", "\n  rules \n\n"}}));
    // A project target with no path yields no entries.
    EXPECT_TRUE(CompanionFiles::scan(ConfigEditorTarget::claudeProject, std::nullopt).empty());

    writeFile(home.file(".claude/plugins/blocklist.json"), "{\"b\":1}");
    writeFile(home.file(".claude/policy-limits.json"), "{\"p\":1}");
    // The global scan follows the table's order, policy-limits.json before plugins/blocklist.json,
    // which is neither the order of writing nor the order of names.
    const auto global = CompanionFiles::scan(ConfigEditorTarget::claudeGlobal, project);
    ASSERT_EQ(global.size(), 2u);
    EXPECT_EQ(global[0].name, "policy-limits.json");
    EXPECT_EQ(global[1].name, "blocklist.json");
}

TEST(CompanionFiles, AFileOverTheLimitIsListedWithItsSizeUnread) {
    TempHome home;
    const std::string project = home.file("app");
    // .claude.json is exactly 5 MiB and nearly all blanks, yet it is listed by size and left
    // unread.
    writeFile(project + "/.claude.json", std::string(5 * 1024 * 1024 - 2, ' ') + "{}");
    // CLAUDE.md is exactly kMaxBytes, which is still read in full.
    writeFile(project + "/CLAUDE.md", std::string(CompanionFiles::kMaxBytes, 'x'));
    const auto found = CompanionFiles::scan(ConfigEditorTarget::claudeProject, project);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "CLAUDE.md");
    EXPECT_EQ(found[0].content.size(), CompanionFiles::kMaxBytes) << "at the limit: shown";
    EXPECT_FALSE(found[0].tooLargeBytes);
    EXPECT_EQ(found[1].name, ".claude.json");
    EXPECT_TRUE(found[1].content.empty());
    EXPECT_EQ(found[1].tooLargeBytes, 5u * 1024 * 1024);
    // The size is shown with one decimal and a non-breaking space before MiB.
    EXPECT_EQ(CompanionFiles::tooLargeText(*found[1].tooLargeBytes),
              "Not shown: this file is 5.0\u00a0MiB; this page shows files up to 4 MiB.");
}
