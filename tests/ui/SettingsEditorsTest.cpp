// The settings editors built in-process: which editor a tab gets, the project
// editor's create-file and save round trip, masked variables, and the
// application editor's save bar.
#include "support/TempHome.h"
#include "ui/settings/ClaudeSettingsView.h"
#include "ui/settings/ConfigEditorView.h"
#include "ui/settings/PermissionListEditor.h"
#include "ui/settings/SettingsKeyValueEditor.h"
#include "ui/settings/SettingsPicker.h"
#include "ui/settings/SettingsToggle.h"
#include "ui/settings/VantorelSettingsView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "support/WidgetTree.h"

using namespace vantorel;
using test::initGtk;
using test::walk;

namespace {

template <typename T> T* find(Gtk::Widget& root) {
    T* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (!found)
            found = dynamic_cast<T*>(&w);
    });
    return found;
}

std::vector<std::string> visibleLabels(Gtk::Widget& root) {
    std::vector<std::string> texts;
    walk(root, [&](Gtk::Widget& w) {
        auto* label = dynamic_cast<Gtk::Label*>(&w);
        bool shown = true;
        for (Gtk::Widget* p = &w; p && p != &root; p = p->get_parent())
            shown = shown && p->get_visible();
        if (label && shown)
            texts.push_back(label->get_text());
    });
    return texts;
}

bool shows(Gtk::Widget& root, const std::string& text) {
    const auto texts = visibleLabels(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void click(Gtk::Button& button) {
    g_signal_emit_by_name(button.gobj(), "clicked");
}

} // namespace

TEST(ConfigEditorView, EachTargetGetsItsEditor) {
    initGtk();
    test::TempHome home;
    ConfigEditorView app(ConfigEditorTarget::vantorel, home.path());
    EXPECT_NE(find<VantorelSettingsView>(app), nullptr);
    ConfigEditorView global(ConfigEditorTarget::claudeGlobal, home.file("proj"));
    auto* globalView = find<ClaudeSettingsView>(global);
    ASSERT_NE(globalView, nullptr);
    EXPECT_EQ(globalView->model().workingDirectory(), std::nullopt);
    EXPECT_TRUE(shows(global, "Claude Global Settings"));
    ConfigEditorView project(ConfigEditorTarget::claudeProject, home.file("proj"));
    auto* projectView = find<ClaudeSettingsView>(project);
    ASSERT_NE(projectView, nullptr);
    EXPECT_EQ(projectView->model().workingDirectory(), home.file("proj"));
}

TEST(ClaudeSettingsView, ProjectCreateFileEditAndSave) {
    initGtk();
    test::TempHome home;
    ClaudeSettingsView view(ConfigEditorTarget::claudeProject, home.file("proj"));
    view.appear();
    EXPECT_TRUE(shows(view, "No project config found"));
    EXPECT_TRUE(view.createFileButton().get_visible());
    EXPECT_TRUE(shows(view, "~/proj/.claude/settings.local.json"));
    click(view.createFileButton());
    const std::string file = home.file("proj/.claude/settings.local.json");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(view.createFileButton().get_visible());
    EXPECT_FALSE(shows(view, "No project config found"));
    EXPECT_FALSE(view.saveBar().isShown());

    auto* allow = find<PermissionListEditor>(view);
    ASSERT_NE(allow, nullptr);
    allow->addField().set_text("  Bash(git *) ");
    click(allow->addButton());
    EXPECT_TRUE(view.saveBar().isShown());
    EXPECT_TRUE(shows(view, "Bash(git *)"));
    // The preset row drops a preset once it is in the list.
    EXPECT_EQ(allow->shownPresets().size(), 6u);
    click(view.saveBar().saveButton());
    EXPECT_FALSE(view.saveBar().isShown());
    EXPECT_EQ(nlohmann::json::parse(test::readFile(file))["permissions"]["allow"],
              nlohmann::json::array({"Bash(git *)"}));
}

TEST(SettingsKeyValueEditor, MasksSecretsUntilRevealedByRow) {
    initGtk();
    KeyValueList pairs{{"GITHUB_TOKEN", "ghp_secret"}, {"API_KEY", ""}, {"PATH", "/bin"}};
    sigc::signal<void()> changed;
    SettingsKeyValueEditor editor("Variables",
                                  SettingsBinding<KeyValueList>{[&] { return pairs; },
                                                                [&](const KeyValueList& next) {
                                                                    pairs = next;
                                                                    changed.emit();
                                                                },
                                                                &changed},
                                  {"GITHUB_TOKEN"});
    auto texts = visibleLabels(editor);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "••••••••"), 2);
    EXPECT_FALSE(shows(editor, "ghp_secret"));
    EXPECT_TRUE(shows(editor, "/bin"));
    std::vector<Gtk::Button*> reveal;
    walk(editor, [&](Gtk::Widget& w) {
        if (auto* b = dynamic_cast<Gtk::Button*>(&w); b && b->get_tooltip_text() == "Reveal")
            reveal.push_back(b);
    });
    ASSERT_EQ(reveal.size(), 2u);
    click(*reveal.front());
    EXPECT_TRUE(shows(editor, "ghp_secret"));

    editor.keyField().set_text(" PATH ");
    editor.valueField().set_text(" /usr/bin ");
    click(editor.addButton());
    EXPECT_EQ(pairs[2], (KeyValuePair{"PATH", " /usr/bin "}));
    EXPECT_EQ(editor.keyField().get_text(), "");
}

TEST(VantorelSettingsView, AnEditShowsTheSaveBarRevertHidesItWithoutWriting) {
    initGtk();
    test::TempHome home;
    VantorelSettingsView view;
    const std::string before = test::readFile(VantorelConfig::configURL());
    EXPECT_TRUE(shows(view, "~/.local/share/dev.vantorel/config.json"));
    EXPECT_TRUE(shows(view, "~/.claude/projects"));
    EXPECT_FALSE(view.saveBar().isShown());
    auto* toggle = find<SettingsToggle>(view);
    ASSERT_NE(toggle, nullptr);
    toggle->control().set_active(!toggle->control().get_active());
    EXPECT_TRUE(view.saveBar().isShown());
    click(view.saveBar().revertButton());
    EXPECT_FALSE(view.saveBar().isShown());
    EXPECT_EQ(toggle->control().get_active(), view.model().config().autoSaveMarkdown);
    EXPECT_EQ(test::readFile(VantorelConfig::configURL()), before);
}

// The Default Shell picker offers the shells this machine has, never one
// that is missing (a default Debian has no /bin/zsh).
TEST(VantorelSettingsView, DefaultShellOffersOnlyInstalledShells) {
    initGtk();
    test::TempHome home;
    VantorelSettingsView view;
    SettingsPicker* shells = nullptr;
    walk(view, [&](Gtk::Widget& w) {
        if (auto* picker = dynamic_cast<SettingsPicker*>(&w); picker && !shells)
            shells = picker;
    });
    ASSERT_NE(shells, nullptr);
    auto model = shells->control().get_model();
    ASSERT_TRUE(model);
    ASSERT_GT(model->get_n_items(), 0u);
    for (guint i = 0; i < model->get_n_items(); ++i) {
        const char* path = gtk_string_list_get_string(GTK_STRING_LIST(model->gobj()), i);
        EXPECT_TRUE(path && std::filesystem::exists(path)) << (path ? path : "(none)");
    }
}
