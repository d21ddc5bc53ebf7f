// The settings editors built in-process: which editor a tab gets, the project
// editor's create-file and save round trip, masked variables, the
// application editor's save bar, and on screen the rows' label column, the
// picker's menu and the colour chooser.
#include "core/settings/ColorPaletteRules.h"
#include "support/GtkWarnings.h"
#include "support/TempHome.h"
#include "ui/settings/ClaudeSettingsView.h"
#include "ui/settings/ConfigEditorView.h"
#include "ui/settings/PermissionListEditor.h"
#include "ui/settings/SettingsColorPalette.h"
#include "ui/settings/SettingsKeyValueEditor.h"
#include "ui/settings/SettingsListEditor.h"
#include "ui/settings/SettingsPicker.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsTextField.h"
#include "ui/settings/SettingsToggle.h"
#include "ui/settings/VantorelSettingsView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/colorchooserdialog.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "support/PointerDriver.h"
#include "support/VisualOrder.h"
#include "support/WidgetTree.h"

using namespace vantorel;
using test::all;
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

// The control of type T whose row shows the label.
template <typename T> T* labelled(Gtk::Widget& root, const std::string& label) {
    T* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (auto* control = dynamic_cast<T*>(&w); control && !found) {
            const auto texts = test::labelTexts(*control);
            if (std::find(texts.begin(), texts.end(), label) != texts.end())
                found = control;
        }
    });
    return found;
}

nlohmann::json savedConfig() {
    return nlohmann::json::parse(test::readFile(VantorelConfig::configURL()));
}

// Where the widget is drawn, in the coordinates of another.
graphene_rect_t boundsIn(Gtk::Widget& widget, Gtk::Widget& other) {
    graphene_rect_t box{};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), other.gobj(), &box));
    return box;
}

// Resizes the window through the X server, as a person dragging its edge
// does, and waits until it is laid out at the new width.
bool resizeTo(Gtk::Window& window, int width, int height) {
    const std::string xid = test::xWindowOf(window);
    if (xid.empty() ||
        std::system(("xdotool windowsize --sync " + xid + " " + std::to_string(width) + " " +
                     std::to_string(height) + " >/dev/null 2>&1")
                        .c_str()) != 0)
        return false;
    return test::pumpUntilTrue([&] { return window.get_width() == width; });
}

// The vertical adjustment of the page the widget scrolls with: the
// outermost scrolled window around it.
Glib::RefPtr<Gtk::Adjustment> pageAround(Gtk::Widget& widget) {
    Gtk::ScrolledWindow* outer = nullptr;
    for (auto* w = widget.get_parent(); w; w = w->get_parent())
        if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(w))
            outer = scroller;
    return outer ? outer->get_vadjustment() : nullptr;
}

// Waits until the page has stopped moving: the viewport glides, frame by
// frame, to a widget that has just taken the focus. At rest once a frame
// has been drawn without the page moving.
bool atRest(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Adjustment>& page) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
    for (int frame = 0; clock && frame < 200; ++frame) {
        const double value = page->get_value();
        const gint64 drawn = gdk_frame_clock_get_frame_counter(clock);
        widget.queue_draw();
        if (!test::pumpUntilTrue([&] { return gdk_frame_clock_get_frame_counter(clock) > drawn; },
                                 5))
            return false;
        if (page->get_value() == value)
            return true;
    }
    return false;
}

// A window holding the editor a settings tab shows, on screen.
struct EditorWindow {
    EditorWindow(ConfigEditorTarget target, const std::string& folder, int width, int height) {
        window.set_default_size(width, height);
        editor = Gtk::make_managed<ConfigEditorView>(target, folder);
        window.set_child(*editor);
        window.present();
    }
    ~EditorWindow() { window.destroy(); }
    bool shown() {
        return test::pumpUntilTrue([&] { return editor->get_mapped() && editor->get_width() > 0; });
    }
    Gtk::Window window;
    ConfigEditorView* editor = nullptr;
};

// How many glyphs the label's text is drawn with, and whether every one of
// them comes from a monospaced face.
std::pair<int, bool> glyphsOf(Gtk::Label& label) {
    int glyphs = 0;
    bool monospaced = true;
    PangoLayoutIter* runs = pango_layout_get_iter(gtk_label_get_layout(label.gobj()));
    do {
        if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs)) {
            glyphs += run->glyphs->num_glyphs;
            PangoFontFace* face = pango_font_get_face(run->item->analysis.font);
            monospaced = monospaced && face &&
                         pango_font_family_is_monospace(pango_font_face_get_family(face));
        }
    } while (pango_layout_iter_next_run(runs));
    pango_layout_iter_free(runs);
    return {glyphs, monospaced};
}

// The colour chooser the palette has open, or null.
Gtk::ColorChooserDialog* openChooser() {
    for (auto* window : Gtk::Window::list_toplevels())
        if (auto* chooser = dynamic_cast<Gtk::ColorChooserDialog*>(window);
            chooser && chooser->get_visible())
            return chooser;
    return nullptr;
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

// A rule holding U+202E read as a command other than the one it allows:
// the chip shows the control and reads in the order of the rule's
// characters, and a save writes the rule as it was.
TEST(ClaudeSettingsView, APermissionRuleShowsItsDirectionControlsInOrder) {
    initGtk();
    test::TempHome home;
    const std::string rule = "Bash(cat \u202etxt.hs)";
    const std::string file = home.file("proj/.claude/settings.local.json");
    std::filesystem::create_directories(home.file("proj/.claude"));
    test::writeFile(file, nlohmann::json{{"permissions", {{"allow", {rule}}}},
                                         {"env", {{"NAME\u202e", "gnp.exe\u202e"}}}}
                              .dump());
    Gtk::Window window;
    window.set_default_size(900, 900);
    auto* shown =
        Gtk::make_managed<ClaudeSettingsView>(ConfigEditorTarget::claudeProject, home.file("proj"));
    auto& view = *shown;
    window.set_child(view);
    window.present();
    view.appear();
    ASSERT_TRUE(test::runMainLoopUntil([&] { return view.get_mapped(); }));
    Gtk::Label* chip = nullptr;
    walk(view, [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->has_css_class("vr-chip-text"))
            chip = l;
    });
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->get_text().raw(), "Bash(cat <U+202E>txt.hs)");
    EXPECT_EQ(test::visualText(*chip), "Bash(cat <U+202E>txt.hs)");
    EXPECT_TRUE(shows(view, "NAME<U+202E>")) << "an environment variable's name";
    EXPECT_TRUE(shows(view, "gnp.exe<U+202E>")) << "and its value";

    auto* allow = find<PermissionListEditor>(view);
    ASSERT_NE(allow, nullptr);
    allow->addField().set_text("Read");
    click(allow->addButton());
    click(view.saveBar().saveButton());
    EXPECT_EQ(nlohmann::json::parse(test::readFile(file))["permissions"]["allow"],
              nlohmann::json::array({rule, "Read"}));
    EXPECT_EQ(nlohmann::json::parse(test::readFile(file))["env"],
              (nlohmann::json{{"NAME\u202e", "gnp.exe\u202e"}}));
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

// "Revealed" was kept by row: after removing a revealed row, or a revert,
// the secret that moved into that row showed in the clear.
TEST(SettingsKeyValueEditor, ARevealedValueStaysWithItsEntryAndAListChangeMasksAgain) {
    initGtk();
    const KeyValueList original{
        {"AWS_SECRET", "aws_value"}, {"GITHUB_TOKEN", "ghp_value"}, {"PATH", "/bin"}};
    KeyValueList pairs = original;
    sigc::signal<void()> changed;
    Gtk::Window window;
    auto* editor = Gtk::make_managed<SettingsKeyValueEditor>(
        "Variables",
        SettingsBinding<KeyValueList>{[&] { return pairs; },
                                      [&](const KeyValueList& next) {
                                          pairs = next;
                                          changed.emit();
                                      },
                                      &changed},
        std::set<std::string>{});
    window.set_child(*editor);
    window.set_default_size(700, 300);
    window.present();
    const auto buttons = [&](const char* tooltip) {
        std::vector<Gtk::Button*> found;
        walk(*editor, [&](Gtk::Widget& w) {
            if (auto* b = dynamic_cast<Gtk::Button*>(&w); b && b->get_tooltip_text() == tooltip)
                found.push_back(b);
        });
        return found;
    };
    const auto revealFirst = [&] {
        auto reveal = buttons("Reveal");
        ASSERT_FALSE(reveal.empty());
        ASSERT_TRUE(test::clickWidget(*reveal.front()));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return shows(*editor, "aws_value"); }));
    };
    ASSERT_EQ(buttons("Reveal").size(), 2u);

    // Revealed, then its row removed: the token now in that row stays masked.
    revealFirst();
    EXPECT_FALSE(shows(*editor, "ghp_value"));
    ASSERT_TRUE(test::clickWidget(*buttons("Remove").front()));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return pairs.size() == 2; }));
    test::pumpFor(50);
    EXPECT_FALSE(shows(*editor, "ghp_value"));
    EXPECT_EQ(buttons("Reveal").size(), 1u);

    // Revealed, then reverted by the editor (or reloaded from the file).
    pairs = original;
    changed.emit();
    revealFirst();
    pairs = {{"GITHUB_TOKEN", "ghp_value"}, {"AWS_SECRET", "aws_value"}};
    changed.emit();
    test::pumpFor(50);
    EXPECT_FALSE(shows(*editor, "ghp_value"));
    EXPECT_FALSE(shows(*editor, "aws_value")) << "a changed list masks every value again";
    EXPECT_EQ(buttons("Reveal").size(), 2u);
    window.destroy();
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

// Every control of the application settings writes what it shows into the
// working copy, marks it unsaved, and the save bar's Save puts it in the file.
TEST(VantorelSettingsView, EveryControlSavesTheValueItShows) {
    initGtk();
    using json = nlohmann::json;
    struct Case {
        const char* row;
        std::function<void(Gtk::Widget&)> operate;
        std::function<json(const VantorelConfig&)> inModel;
        const char* key;
        json expected;
    };
    // A shell other than the one the fresh configuration names (which may be
    // the last one offered when it is installed).
    const VantorelConfig fresh;
    const auto shells = VantorelSettingsModel::shellOptions();
    ASSERT_GE(shells.size(), 2u);
    const guint otherIndex = shells.back() == fresh.defaultShell ? 0 : shells.size() - 1;
    const auto pickOther = [otherIndex](Gtk::Widget& view) {
        auto* picker = labelled<SettingsPicker>(view, "Default Shell");
        ASSERT_NE(picker, nullptr);
        picker->control().set_selected(otherIndex);
    };
    const auto otherShell = [&] { return json(shells[otherIndex]); };
    const auto slide = [](const char* row, double value) {
        return [row, value](Gtk::Widget& view) {
            auto* slider = labelled<SettingsSlider>(view, row);
            ASSERT_NE(slider, nullptr);
            slider->control().set_value(value);
        };
    };
    const auto flip = [](const char* row) {
        return [row](Gtk::Widget& view) {
            auto* toggle = labelled<SettingsToggle>(view, row);
            ASSERT_NE(toggle, nullptr);
            toggle->control().set_active(!toggle->control().get_active());
        };
    };
    const auto addItem = [](const char* row, const char* item) {
        return [row, item](Gtk::Widget& view) {
            auto* list = labelled<SettingsListEditor>(view, row);
            ASSERT_NE(list, nullptr);
            list->addField().set_text(item);
            click(list->addButton());
        };
    };
    const VantorelConfig defaults;
    const Case cases[] = {
        {"Default Shell", pickOther, [](auto& c) { return json(c.defaultShell); }, "defaultShell",
         otherShell()},
        {"Font Size", slide("Font Size", 20.5), [](auto& c) { return json(c.terminalFontSize); },
         "terminalFontSize", 20.5},
        {"Home Directory",
         [](Gtk::Widget& view) {
             auto* field = labelled<SettingsTextField>(view, "Home Directory");
             ASSERT_NE(field, nullptr);
             field->control().set_text("~/work");
         },
         [](auto& c) { return json(c.homeDirectory.value_or("")); }, "homeDirectory", "~/work"},
        {"Auto-Save", flip("Auto-Save"), [](auto& c) { return json(c.autoSaveMarkdown); },
         "autoSaveMarkdown", !defaults.autoSaveMarkdown},
        {"Save Delay", slide("Save Delay", 7.5),
         [](auto& c) { return json(c.autoSaveDelaySeconds); }, "autoSaveDelaySeconds", 7.5},
        {"Clean Empty Files", flip("Clean Empty Files"),
         [](auto& c) { return json(c.deleteEmptyMarkdownOnClose); }, "deleteEmptyMarkdownOnClose",
         !defaults.deleteEmptyMarkdownOnClose},
        {"Allowed Directories", addItem("Allowed Directories", "~/projects/x"),
         [](auto& c) { return json(c.allowedDirectories).back(); }, "allowedDirectories",
         "~/projects/x"},
        {"Blocked Commands", addItem("Blocked Commands", "shutdown now"),
         [](auto& c) { return json(c.blockedCommands).back(); }, "blockedCommands", "shutdown now"},
        {"Session Colors",
         [](Gtk::Widget& view) {
             auto* palette = find<SettingsColorPalette>(view);
             ASSERT_NE(palette, nullptr);
             palette->tapSwatch(0);
             palette->choose(Gdk::RGBA("#123456"));
         },
         [](auto& c) { return json(c.sessionColorPalette).front(); }, "sessionColorPalette",
         "#123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        test::TempHome home;
        VantorelSettingsView view;
        view.model().appear();
        ASSERT_FALSE(view.saveBar().isShown());
        c.operate(view);
        EXPECT_EQ(c.inModel(view.model().config()), c.expected);
        EXPECT_TRUE(view.model().manager().isDirty());
        EXPECT_TRUE(view.saveBar().isShown());
        click(view.saveBar().saveButton());
        EXPECT_FALSE(view.saveBar().isShown());
        json stored = savedConfig()[c.key];
        if (stored.is_array())
            stored = std::string(c.key) == "sessionColorPalette" ? stored.front() : stored.back();
        EXPECT_EQ(stored, c.expected);
    }
}

// A value the file holds that the control cannot offer (a font size past
// the slider's end, a shell outside the list) is shown as stored and never
// rewritten by merely showing it; a save of another edit keeps it.
TEST(VantorelSettingsView, ValuesBeyondTheControlsSurviveAnotherEdit) {
    initGtk();
    test::TempHome home;
    VantorelConfig stored;
    stored.terminalFontSize = 30;
    stored.defaultShell = "/usr/bin/fish";
    ASSERT_TRUE(static_cast<bool>(stored.save()));
    VantorelSettingsView view;
    view.model().appear();
    EXPECT_FALSE(view.saveBar().isShown());
    EXPECT_TRUE(shows(view, "30.0pt"));
    auto* toggle = labelled<SettingsToggle>(view, "Auto-Save");
    ASSERT_NE(toggle, nullptr);
    toggle->control().set_active(!toggle->control().get_active());
    click(view.saveBar().saveButton());
    EXPECT_EQ(savedConfig()["terminalFontSize"], 30.0);
    EXPECT_EQ(savedConfig()["defaultShell"], "/usr/bin/fish");
}

// The editors open with nothing selected: their path texts can be selected
// with the pointer but never take the focus, which would select them whole.
TEST(SettingsEditors, OpenWithNoTextSelected) {
    initGtk();
    test::TempHome home;
    for (const auto target : {ConfigEditorTarget::vantorel, ConfigEditorTarget::claudeGlobal,
                              ConfigEditorTarget::claudeProject}) {
        Gtk::Window window;
        auto* editor = Gtk::make_managed<ConfigEditorView>(target, home.file("proj"));
        window.set_child(*editor);
        window.present();
        for (int i = 0; i < 50; ++i)
            g_main_context_iteration(nullptr, false);
        int selectable = 0;
        walk(window, [&](Gtk::Widget& w) {
            auto* label = dynamic_cast<Gtk::Label*>(&w);
            if (!label || !label->get_selectable())
                return;
            ++selectable;
            int start = 0, end = 0;
            EXPECT_FALSE(label->get_selection_bounds(start, end) && start != end)
                << label->get_text();
            EXPECT_FALSE(label->get_focusable()) << label->get_text();
        });
        EXPECT_GT(selectable, 0);
        window.destroy();
    }
}

// A project's settings file linked to the user's ~/.claude.json: the editor
// says so and offers nothing to change.
TEST(ClaudeSettingsView, AProjectFileLeadingOutOfTheProjectIsShownReadOnly) {
    initGtk();
    test::TempHome home;
    test::writeFile(home.file(".claude.json"), R"({"primaryApiKey":"sk-ant-secret"})");
    std::filesystem::create_directories(home.file("repo/.claude"));
    std::filesystem::create_symlink("../../.claude.json",
                                    home.file("repo/.claude/settings.local.json"));
    ClaudeSettingsView view(ConfigEditorTarget::claudeProject, home.file("repo"));
    view.appear();
    EXPECT_TRUE(view.readOnlyLine().get_visible());
    EXPECT_NE(view.readOnlyLine().get_text().raw().find("~/.claude.json"), std::string::npos);
    auto* allow = find<PermissionListEditor>(view);
    ASSERT_NE(allow, nullptr);
    EXPECT_FALSE(allow->is_sensitive());
    EXPECT_FALSE(view.createFileButton().get_visible());

    ClaudeSettingsView plain(ConfigEditorTarget::claudeProject, home.file("plain"));
    plain.appear();
    EXPECT_FALSE(plain.readOnlyLine().get_visible());
}

// As a person does it: a pointer click on a switch, then on Save.
TEST(VantorelSettingsView, ASwitchClickedAndSavedWithThePointerReachesTheFile) {
    initGtk();
    test::TempHome home;
    Gtk::Window window;
    auto* view = Gtk::make_managed<VantorelSettingsView>();
    window.set_child(*view);
    window.set_default_size(900, 1000);
    window.present();
    auto* toggle = labelled<SettingsToggle>(*view, "Clean Empty Files");
    ASSERT_NE(toggle, nullptr);
    const bool before = view->model().config().deleteEmptyMarkdownOnClose;
    ASSERT_TRUE(test::clickWidget(toggle->control()));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return view->saveBar().isShown(); }));
    EXPECT_EQ(view->model().config().deleteEmptyMarkdownOnClose, !before);
    ASSERT_TRUE(test::clickWidget(view->saveBar().saveButton()));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !view->model().manager().isDirty(); }));
    EXPECT_EQ(savedConfig()["deleteEmptyMarkdownOnClose"], !before);
    window.destroy();
}

// The wheel over a slider scrolls the page, as over any other row: a page
// scrolled past a slider must not catch on it and change the setting. Once
// the user has picked the slider, by a click or with Tab, the wheel turns it,
// until the focus moves on.
TEST(VantorelSettingsView, TheWheelScrollsPastASliderUntilTheSliderHasTheFocus) {
    initGtk();
    test::TempHome home;
    // The rows lay out their track at its own width in a narrow and a wide
    // window.
    for (const auto& [row, width] : {std::pair{"Font Size", 900}, std::pair{"Save Delay", 900},
                                     std::pair{"Save Delay", 1500}}) {
        SCOPED_TRACE(std::string(row) + " at " + std::to_string(width));
        EditorWindow shown(ConfigEditorTarget::vantorel, home.file("proj"), width, 450);
        ASSERT_TRUE(shown.shown());
        auto* view = find<VantorelSettingsView>(*shown.editor);
        auto* slider = labelled<SettingsSlider>(*shown.editor, row);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(slider, nullptr);
        Gtk::Scale& scale = slider->control();
        const auto page = pageAround(scale);
        ASSERT_TRUE(page);
        const double step = scale.get_adjustment()->get_step_increment();
        // One notch down with the pointer over the slider's track: how far the
        // page and the slider moved, once either did.
        struct Moved {
            double page;
            double value;
        };
        const auto notchDown = [&]() -> std::optional<Moved> {
            if (!test::wheelIntoView(scale) || !test::pointAt(scale) || !atRest(scale, page))
                return std::nullopt;
            const double top = page->get_value(), value = scale.get_value();
            if (!scale.has_focus()) {
                EXPECT_LT(top, page->get_upper() - page->get_page_size()) << "no room to scroll";
            }
            if (std::system("xdotool click 5 >/dev/null 2>&1") != 0 ||
                !test::pumpUntilTrue(
                    [&] { return page->get_value() != top || scale.get_value() != value; }, 5))
                return std::nullopt;
            return Moved{page->get_value() - top, scale.get_value() - value};
        };
        const auto scrollsThePage = [&](int notches) {
            for (int i = 0; i < notches; ++i) {
                const auto moved = notchDown();
                ASSERT_TRUE(moved) << "notch " << i << " went nowhere";
                EXPECT_GT(moved->page, 0) << "notch " << i;
                EXPECT_EQ(moved->value, 0) << "notch " << i;
            }
        };
        const auto turnsTheSlider = [&] {
            const auto moved = notchDown();
            ASSERT_TRUE(moved);
            EXPECT_EQ(moved->page, 0);
            EXPECT_DOUBLE_EQ(moved->value, -step) << "a notch down is one step down";
        };

        ASSERT_FALSE(scale.has_focus());
        ASSERT_NO_FATAL_FAILURE(scrollsThePage(3));
        EXPECT_FALSE(view->model().manager().isDirty());

        ASSERT_TRUE(test::wheelIntoView(scale));
        ASSERT_TRUE(test::clickOn(scale));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return scale.has_focus(); }));
        ASSERT_NO_FATAL_FAILURE(turnsTheSlider());

        ASSERT_TRUE(test::pressKeysIn(scale, "Tab"));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return !scale.has_focus(); }));
        ASSERT_NO_FATAL_FAILURE(scrollsThePage(2));

        ASSERT_TRUE(test::pressKeysIn(scale, "shift+Tab"));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return scale.has_focus(); }));
        ASSERT_NO_FATAL_FAILURE(turnsTheSlider());
    }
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

// Every row's label column is 140 wide with its texts wrapping inside it, so
// the controls of a section start at one x, beside the column and level with
// its top, in both editors and at two window widths. A help text once drew on
// one line and pushed its switch 34 pixels to the right of the others.
TEST(SettingsEditors, EveryRowsControlStartsBesideItsFixedLabelColumn) {
    initGtk();
    test::TempHome home;
    for (const auto target : {ConfigEditorTarget::vantorel, ConfigEditorTarget::claudeGlobal,
                              ConfigEditorTarget::claudeProject}) {
        EditorWindow shown(target, home.file("proj"), 720, 900);
        ASSERT_TRUE(shown.shown());
        int wrapped = 0;
        for (const int width : {720, 1240}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(target)) + " at " + std::to_string(width));
            ASSERT_TRUE(resizeTo(shown.window, width, 900));
            test::pumpFor(100);
            int rows = 0;
            for (auto* section : all<SettingsSection>(*shown.editor)) {
                std::set<float> controlsX;
                for (auto* row : all<SettingsRow>(*section)) {
                    ++rows;
                    auto* column = row->get_first_child();
                    ASSERT_NE(column, nullptr);
                    auto* control = column->get_next_sibling();
                    ASSERT_NE(control, nullptr);
                    const auto columnBox = boundsIn(*column, shown.window);
                    const auto controlBox = boundsIn(*control, shown.window);
                    const std::string label = test::labelTexts(*column).front();
                    EXPECT_EQ(columnBox.size.width, SettingsRow::kLabelWidth) << label;
                    // Right beside it, past the row's spacing.
                    EXPECT_EQ(controlBox.origin.x,
                              columnBox.origin.x + SettingsRow::kLabelWidth + 12)
                        << label;
                    EXPECT_EQ(controlBox.origin.y, columnBox.origin.y)
                        << label << ": the control keeps to the row's top edge";
                    controlsX.insert(controlBox.origin.x);
                    for (auto* text : all<Gtk::Label>(*column)) {
                        const auto box = boundsIn(*text, *column);
                        PangoRectangle logical{};
                        pango_layout_get_pixel_extents(gtk_label_get_layout(text->gobj()), nullptr,
                                                       &logical);
                        EXPECT_GE(box.origin.x, 0) << text->get_text();
                        EXPECT_LE(box.origin.x + logical.width, SettingsRow::kLabelWidth)
                            << text->get_text();
                        wrapped +=
                            pango_layout_get_line_count(gtk_label_get_layout(text->gobj())) > 1;
                    }
                }
                EXPECT_LE(controlsX.size(), 1u) << "controls of one section out of line";
            }
            EXPECT_GT(rows, 0);
        }
        if (target == ConfigEditorTarget::vantorel) {
            EXPECT_GT(wrapped, 0) << "\"Save markdown/JSON automatically\" wraps";
        }
    }
}

// A label too long for the column wraps onto further lines inside it; the
// switch stays level with the row's top.
TEST(SettingsEditors, ALongLabelWrapsInsideTheColumnAndTheControlStaysAtTheTop) {
    initGtk();
    SettingsStyle::install();
    bool on = false;
    Gtk::Window window;
    auto* row = Gtk::make_managed<SettingsToggle>(
        "Reopen every session of the last day", "Restores tabs and folders as they were",
        SettingsBinding<bool>{[&] { return on; }, [&](bool value) { on = value; }});
    window.set_child(*row);
    window.set_default_size(600, 200);
    window.present();
    ASSERT_TRUE(test::pumpUntilTrue([&] { return row->get_mapped() && row->get_width() > 0; }));
    test::pumpFor(100);
    auto* column = row->get_first_child();
    const auto columnBox = boundsIn(*column, *row);
    const auto switchBox = boundsIn(row->control(), *row);
    EXPECT_EQ(columnBox.size.width, SettingsRow::kLabelWidth);
    auto* label = find<Gtk::Label>(*column);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(pango_layout_get_line_count(gtk_label_get_layout(label->gobj())), 1);
    EXPECT_GT(columnBox.size.height, switchBox.size.height);
    EXPECT_EQ(switchBox.origin.y, columnBox.origin.y);
    window.destroy();
}

// The menu a real click opens lists its entries in the monospaced font at
// 11 regular, as the button shows the choice; drawn in a monospaced face,
// "/usr/bin/fish" keeps one glyph per character (no "fi" ligature).
TEST(SettingsPicker, TheOpenMenusEntriesAreMonospaced) {
    initGtk();
    test::TempHome home;
    // The entries of the menu a real click opens that the list has drawn,
    // each checked, and their texts.
    const auto checkMenu = [](SettingsPicker& picker) {
        std::set<std::string> checked;
        EXPECT_TRUE(test::clickWidget(picker.control()));
        Gtk::Popover* menu = nullptr;
        EXPECT_TRUE(test::pumpUntilTrue([&] {
            menu = find<Gtk::Popover>(picker.control());
            return menu && menu->get_mapped();
        })) << "the click opened no menu";
        if (!menu || !menu->get_mapped())
            return checked;
        const auto model = picker.control().get_model();
        std::set<std::string> options;
        for (guint i = 0; i < model->get_n_items(); ++i)
            options.insert(gtk_string_list_get_string(GTK_STRING_LIST(model->gobj()), i));
        const auto entries = [&] {
            std::vector<Gtk::Label*> drawn;
            for (auto* entry : all<Gtk::Label>(*menu))
                if (entry->get_mapped() && options.count(entry->get_text()))
                    drawn.push_back(entry);
            return drawn;
        };
        EXPECT_TRUE(test::pumpUntilTrue([&] { return !entries().empty(); }));
        test::pumpFor(100);
        for (auto* entry : entries()) {
            const std::string text = entry->get_text();
            SCOPED_TRACE(text);
            PangoLayout* layout = gtk_label_get_layout(entry->gobj());
            const PangoFontDescription* font =
                pango_context_get_font_description(pango_layout_get_context(layout));
            EXPECT_STREQ(pango_font_description_get_family(font), "monospace");
            EXPECT_TRUE(pango_font_description_get_size_is_absolute(font));
            EXPECT_EQ(pango_font_description_get_size(font), 11 * PANGO_SCALE);
            EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_NORMAL);
            const auto [glyphs, monospaced] = glyphsOf(*entry);
            EXPECT_TRUE(monospaced);
            EXPECT_EQ(glyphs, g_utf8_strlen(text.c_str(), -1));
            checked.insert(text);
        }
        EXPECT_TRUE(test::pressKey("Escape"));
        EXPECT_TRUE(test::pumpUntilTrue([&] { return !menu->get_mapped(); }));
        return checked;
    };

    {
        // The application editor's own picker, offering this machine's shells.
        EditorWindow editor(ConfigEditorTarget::vantorel, home.path(), 900, 700);
        ASSERT_TRUE(editor.shown());
        auto* shells = labelled<SettingsPicker>(*editor.editor, "Default Shell");
        ASSERT_NE(shells, nullptr);
        EXPECT_FALSE(checkMenu(*shells).empty());
    }
    // One offering a path with "fi" in it, whatever this machine has.
    std::string chosen = "/bin/sh";
    Gtk::Window window;
    auto* fish = Gtk::make_managed<SettingsPicker>(
        "Default Shell", "Shell for new sessions",
        SettingsBinding<std::string>{[&] { return chosen; },
                                     [&](const std::string& value) { chosen = value; }},
        std::vector<std::string>{"/bin/sh", "/usr/bin/fish"});
    window.set_child(*fish);
    window.set_default_size(500, 200);
    window.present();
    EXPECT_EQ(checkMenu(*fish), (std::set<std::string>{"/bin/sh", "/usr/bin/fish"}));
    window.destroy();
}

// Every way of closing the colour chooser (Select, Cancel, Escape, the title
// bar's close, the swatch clicked again, another swatch, the editor going
// away) leaves no toolkit complaint behind: Escape and the title bar once
// let GTK destroy the dialog under the palette, which then hid it again.
TEST(SettingsColorPalette, EveryWayOfClosingTheChooserIsQuiet) {
    initGtk();
    test::TempHome home;
    test::WarningsAreFatal strict;
    enum class Way { select, cancel, escape, titleBar, sameSwatch, otherSwatch, editorGoes };
    const std::map<Way, const char*> ways{
        {Way::select, "Select"},          {Way::cancel, "Cancel"},
        {Way::escape, "Escape"},          {Way::titleBar, "title bar"},
        {Way::sameSwatch, "same swatch"}, {Way::otherSwatch, "other swatch"},
        {Way::editorGoes, "editor goes"}};
    auto shown =
        std::make_unique<EditorWindow>(ConfigEditorTarget::vantorel, home.path(), 900, 900);
    ASSERT_TRUE(shown->shown());
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        auto* palette = find<SettingsColorPalette>(*shown->editor);
        ASSERT_NE(palette, nullptr);
        auto swatch = [palette](int index) {
            Gtk::Widget* w = palette->get_last_child()->get_first_child();
            for (int i = 0; i < index && w; ++i)
                w = w->get_next_sibling();
            return w;
        };
        ASSERT_TRUE(test::wheelIntoView([&] { return swatch(0); }));
        ASSERT_TRUE(test::clickWidget(*swatch(0)));
        Gtk::ColorChooserDialog* chooser = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (chooser = openChooser()) != nullptr; }))
            << "the click opened no chooser";
        ASSERT_TRUE(test::pumpUntilTrue([&] { return chooser->get_mapped(); }));
        test::pumpFor(100);
        EXPECT_EQ(palette->editIndex(), 0);
        std::optional<std::string> picked;
        switch (way) {
        case Way::select: {
            // A colour of the chooser's own palette, then Select.
            Gtk::Widget* colour = nullptr;
            walk(*chooser, [&](Gtk::Widget& w) {
                if (!colour && std::string(gtk_widget_get_css_name(w.gobj())) == "colorswatch" &&
                    w.get_mapped())
                    colour = &w;
            });
            ASSERT_NE(colour, nullptr);
            ASSERT_TRUE(test::clickWidget(*colour));
            test::pumpFor(100);
            const auto rgba = chooser->get_rgba();
            picked =
                ColorPaletteRules::toHex({rgba.get_red(), rgba.get_green(), rgba.get_blue(), 1});
            auto* select = test::buttonWithText(*chooser, "Select");
            ASSERT_NE(select, nullptr);
            ASSERT_TRUE(test::clickWidget(*select));
            break;
        }
        case Way::cancel: {
            auto* cancel = test::buttonWithText(*chooser, "Cancel");
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(test::clickWidget(*cancel));
            break;
        }
        case Way::escape:
            ASSERT_TRUE(test::pressKeysIn(*chooser, "Escape"));
            break;
        case Way::titleBar:
            // The window manager's close button; without one, the close
            // request its delete message makes.
            if (test::windowManagerRuns())
                ASSERT_TRUE(test::clickTitleBarClose(*chooser));
            else
                gtk_window_close(GTK_WINDOW(chooser->gobj()));
            break;
        case Way::sameSwatch:
        case Way::otherSwatch:
            // The chooser is modal: the pointer cannot reach the swatches
            // while it is open, so the click's own action runs.
            palette->tapSwatch(way == Way::sameSwatch ? 0 : 1);
            break;
        case Way::editorGoes:
            shown.reset();
            break;
        }
        if (way == Way::otherSwatch) {
            Gtk::ColorChooserDialog* moved = nullptr;
            ASSERT_TRUE(test::pumpUntilTrue([&] {
                moved = openChooser();
                return moved && moved->get_mapped();
            })) << "the chooser moved to no other swatch";
            EXPECT_EQ(palette->editIndex(), 1);
            const auto rgba = moved->get_rgba();
            EXPECT_EQ(
                ColorPaletteRules::toHex({rgba.get_red(), rgba.get_green(), rgba.get_blue(), 1}),
                find<VantorelSettingsView>(*shown->editor)
                    ->model()
                    .config()
                    .sessionColorPalette[1]);
            palette->tapSwatch(1);
        }
        ASSERT_TRUE(test::pumpUntilTrue([&] { return openChooser() == nullptr; }))
            << "the chooser stayed open";
        test::pumpFor(100);
        if (!shown)
            break;
        EXPECT_EQ(palette->editIndex(), std::nullopt);
        if (picked) {
            EXPECT_EQ(find<VantorelSettingsView>(*shown->editor)
                          ->model()
                          .config()
                          .sessionColorPalette.front(),
                      *picked);
        }
    }
}
