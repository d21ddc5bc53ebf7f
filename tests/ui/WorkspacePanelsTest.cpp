/*
 * Drives the session sidebar, the status bar and the bottom drawer, each shown alone in a plain
 * window over a fresh panel context and temporary home for every test. Changes go in through the
 * shared manager and state objects, and results are read back from the widget tree: the drawable
 * labels, tooltips and buttons that a depth-first walk finds. Most updates land only after
 * main-loop turns, so checks either drain the loop or pump until a condition holds. Pointer tests
 * use real clicks, and other tests emit signals directly.
 */
#include "core/TerminalRegistry.h"
#include "core/VantorelScoreTracker.h"
#include "core/config/VantorelConfig.h"
#include "support/GtkWarnings.h"
#include "support/PanelContext.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/VisualOrder.h"
#include "support/WidgetTree.h"
#include "ui/sidebar/SessionRowView.h"
#include "ui/sidebar/SessionSidebar.h"
#include "ui/statusbar/BottomDrawer.h"
#include "ui/statusbar/StatusBar.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>

using namespace vantorel;
using test::all;

namespace {

// Runs every pending main-loop source without blocking and returns once none is left, so deferred
// handlers have run before the next check.
void drain() {
    while (g_main_context_iteration(nullptr, false)) {
    }
}

// Visits the root first, then each child subtree in sibling order, so "first" and "last" matches
// below follow this preorder.
void collect(Gtk::Widget& root, const std::function<void(Gtk::Widget&)>& visit) {
    visit(root);
    for (auto* child = root.get_first_child(); child; child = child->get_next_sibling())
        collect(*child, visit);
}

// Only drawable labels count, so text in hidden or unmapped parts, such as a collapsed sidebar's
// full rows, is not reported.
std::vector<std::string> visibleTexts(Gtk::Widget& root) {
    std::vector<std::string> texts;
    collect(root, [&](Gtk::Widget& w) {
        if (auto* label = dynamic_cast<Gtk::Label*>(&w); label && label->is_drawable())
            texts.push_back(label->get_text());
    });
    return texts;
}

bool showsText(Gtk::Widget& root, const std::string& text) {
    const auto texts = visibleTexts(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Returns the first button in preorder whose tooltip matches byte for byte, or nullptr when none
// does; later matches never replace it.
Gtk::Button* buttonWithTooltip(Gtk::Widget& root, const std::string& tooltip) {
    Gtk::Button* found = nullptr;
    collect(root, [&](Gtk::Widget& w) {
        if (auto* b = dynamic_cast<Gtk::Button*>(&w);
            b && !found && b->get_tooltip_text().raw() == tooltip)
            found = b;
    });
    return found;
}

// Emits "clicked" directly, so the button's handlers run without any pointer events.
void click(Gtk::Button& button) {
    g_signal_emit_by_name(button.gobj(), "clicked");
}

} // namespace

// The panels over their own shared objects, in a plain window.
class WorkspacePanels : public ::testing::Test {
  protected:
    // Creates one application for the whole suite, NON_UNIQUE so that no uniqueness check runs
    // against another process using the same id.
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.panels", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    void SetUp() override {
        window_ = std::make_unique<Gtk::Window>();
        window_->set_default_size(900, 600);
    }
    // Draining after destroy lets deferred work from the torn-down widgets run while panels_ and
    // home_ still exist, since members are destroyed only after TearDown returns.
    void TearDown() override {
        window_->destroy();
        window_.reset();
        drain();
    }
    // Makes the widget the window's only child and waits until it is mapped, so that
    // drawable-label checks and measured widths mean something.
    void show(Gtk::Widget& widget) {
        window_->set_child(widget);
        window_->present();
        ASSERT_TRUE(test::pumpUntil([&] { return widget.get_mapped(); }));
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    // The first callback counts MCP editor openings and the second records each config target that
    // is asked for. The lambdas only capture this, so it does not matter that the counters are
    // declared after panels_.
    test::PanelContext panels_{{[this] { ++mcpOpened_; },
                                [this](ConfigEditorTarget target) { opened_.push_back(target); },
                                {}}};
    std::unique_ptr<Gtk::Window> window_;
    int mcpOpened_ = 0;
    std::vector<ConfigEditorTarget> opened_;
};

TEST_F(WorkspacePanels, SidebarListsSessionsCollapsesToTilesAndClosesAfterAsking) {
    auto a = panels_.manager.createSession("alpha", home_.path());
    auto* sidebar = Gtk::make_managed<SessionSidebar>(panels_.context);
    show(*sidebar);
    EXPECT_TRUE(showsText(*sidebar, "alpha"));
    EXPECT_TRUE(showsText(*sidebar, "1 session"));
    EXPECT_TRUE(showsText(*sidebar, "Ready"));
    // 260 is the expanded width before any width has been set.
    EXPECT_EQ(sidebar->shownWidth(), 260);

    auto b = panels_.manager.createSession("beta", home_.path());
    panels_.manager.addTab(TabKind::claudeCode(), *b);
    // The count label follows the manager only after main-loop turns, so the test pumps until it
    // reads "2 sessions".
    ASSERT_TRUE(test::pumpUntil([&] { return showsText(*sidebar, "2 sessions"); }));
    EXPECT_EQ(all<SessionRowView>(*sidebar).size(), 2u);
    EXPECT_TRUE(test::pumpUntil([&] { return showsText(*sidebar, "CC"); })) << "the tab badges";

    // A row follows its session in place: what the pointer may rest on stays.
    const auto widgetsOf = [&](Gtk::Widget& row) {
        std::vector<Gtk::Widget*> out;
        collect(row, [&](Gtk::Widget& w) {
            if (dynamic_cast<Gtk::Label*>(&w) || dynamic_cast<Gtk::Button*>(&w))
                out.push_back(&w);
        });
        return out;
    };
    // Index 1 is beta, the second session created.
    SessionRowView* betaRow = all<SessionRowView>(*sidebar)[1];
    const auto before = widgetsOf(*betaRow);
    panels_.manager.renameSession(*b, "gamma");
    ASSERT_TRUE(test::pumpUntil([&] { return showsText(*sidebar, "gamma"); }));
    // Compares widget pointers, not texts: the rename must update the same labels and buttons
    // rather than build new ones.
    EXPECT_EQ(widgetsOf(*betaRow), before) << "the row's texts or buttons were replaced";

    // Collapsing shows tiles at once and narrows to 82; the width is kept.
    panels_.state.setSidebarWidth(300);
    EXPECT_EQ(sidebar->shownWidth(), 300);
    panels_.state.setSidebarCollapsed(true);
    // The tile initials for "alpha" are there without pumping, while the width only reaches 82
    // over later frames.
    EXPECT_TRUE(showsText(*sidebar, "AL"));
    EXPECT_FALSE(showsText(*sidebar, "1 session"));
    ASSERT_TRUE(test::pumpUntil([&] { return sidebar->shownWidth() == 82; }));
    panels_.state.setSidebarCollapsed(false);
    // Expanding returns to the 300 set before collapsing, not to the default 260.
    ASSERT_TRUE(test::pumpUntil(
        [&] { return sidebar->shownWidth() == 300 && showsText(*sidebar, "alpha"); }));

    // A row's close request asks first; "Close" destroys exactly that session.
    sidebar->model().requestClose(*a);
    // The confirmation is looked for among all toplevels except the main window and must be
    // visible and show the question text.
    Gtk::Window* sheet = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        for (auto* w : Gtk::Window::list_toplevels())
            if (w != window_.get() && w->get_visible() && showsText(*w, "Close Session?"))
                sheet = w;
        return sheet != nullptr;
    }));
    Gtk::Button* close = nullptr;
    collect(*sheet, [&](Gtk::Widget& w) {
        // If more than one button is labelled "Close", the last one in preorder is kept.
        if (auto* button = dynamic_cast<Gtk::Button*>(&w); button && button->get_label() == "Close")
            close = button;
    });
    ASSERT_NE(close, nullptr);
    close->activate();
    ASSERT_TRUE(test::pumpUntil([&] { return showsText(*sidebar, "1 session"); }));
    ASSERT_EQ(panels_.manager.sessions().size(), 1u);
    // b is the same session object that was created earlier, so only a was destroyed.
    EXPECT_EQ(panels_.manager.sessions()[0], b);
    // The pending close is cleared once it has been confirmed.
    EXPECT_FALSE(sidebar->model().sessionToDelete());
}

// A session named "rlo-" U+202E "evil" in a folder "rlo-" U+202E "gnp.exe"
// once read "rlo-live" in "rlo-exe.png": the card shows each direction
// control, both read in the order of their characters, and the rename field
// still edits the name's own characters.
TEST_F(WorkspacePanels, SessionNamesAndFoldersShowTheirDirectionControlsInOrder) {
    const std::string rlo = "\u202e";
    const std::string folder = home_.path() + "/rlo-" + rlo + "gnp.exe";
    std::filesystem::create_directories(folder);
    auto session = panels_.manager.createSession("rlo-" + rlo + "evil", folder);
    auto* sidebar = Gtk::make_managed<SessionSidebar>(panels_.context);
    show(*sidebar);
    const auto labelOf = [&](const char* cssClass) {
        Gtk::Label* found = nullptr;
        collect(*sidebar, [&](Gtk::Widget& w) {
            if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->has_css_class(cssClass))
                found = l;
        });
        return found;
    };
    auto* name = labelOf("vr-card-name");
    auto* path = labelOf("vr-card-path");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(path, nullptr);
    // The label's own text carries a visible marker in place of the control, so the name cannot
    // reorder what follows it.
    EXPECT_EQ(name->get_text().raw(), "rlo-<U+202E>evil");
    // visualText gives the reading order, which must equal the character order, so the marker
    // really neutralises the control.
    EXPECT_EQ(test::visualText(*name), "rlo-<U+202E>evil");
    // The home prefix is shortened to "~".
    EXPECT_EQ(test::visualText(*path), "~/rlo-<U+202E>gnp.exe");

    sidebar->model().beginRename(*session);
    Gtk::Entry* field = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        // Keeps the last visible entry in the sidebar, which is the rename field.
        for (auto* e : all<Gtk::Entry>(*sidebar))
            if (e->get_visible())
                field = e;
        return field != nullptr;
    }));
    // The field holds the real U+202E character and not the marker, so editing works on the name's
    // actual bytes.
    EXPECT_EQ(field->get_text().raw(), "rlo-" + rlo + "evil");
    // Return commits the unchanged text; the stored name must come back identical.
    ASSERT_TRUE(test::pressKeysIn(*field, "Return"));
    ASSERT_TRUE(test::pumpUntil([&] { return !sidebar->model().editingSessionID(); }));
    EXPECT_EQ(panels_.manager.sessions()[0]->name, "rlo-" + rlo + "evil")
        << "the name keeps its bytes";

    // The tile shows two letters, the control taking none of their places.
    panels_.state.setSidebarCollapsed(true);
    // The control is skipped and the next letter fills the second place, so "rlo-" gives "RL".
    EXPECT_TRUE(showsText(*sidebar, "RL"));
    EXPECT_EQ(all<SessionRowView>(*sidebar)[0]->get_tooltip_text().raw(), "rlo-<U+202E>evil");
    ASSERT_TRUE(test::pumpUntil([&] { return sidebar->shownWidth() == 82; }));
}

// A sidebar taken down while it folds (the window closing mid-animation)
// once asked GTK to remove its frame callback from a widget already gone.
TEST_F(WorkspacePanels, ASidebarTakenDownWhileItFoldsWarnsOfNothing) {
    panels_.manager.createSession("alpha", home_.path());
    auto* sidebar = Gtk::make_managed<SessionSidebar>(panels_.context);
    show(*sidebar);
    test::WarningsAreFatal warnings;
    panels_.state.setSidebarCollapsed(true);
    // A width under 260 means the fold animation is under way, so the destroy below happens in the
    // middle of it.
    ASSERT_TRUE(test::pumpUntil([&] { return sidebar->shownWidth() < 260; }));
    window_->destroy();
    drain();
}

// The session menu by the real pointer: a right-click on a row opens it and
// each item does its work; the same row's menu opens again after it closed.
TEST_F(WorkspacePanels, SessionMenuItemsWorkByPointerEachTimeTheMenuOpens) {
    test::WarningsAreFatal warnings;
    auto alpha = panels_.manager.createSession("alpha", home_.path());
    panels_.manager.createSession("beta", home_.path());
    auto* sidebar = Gtk::make_managed<SessionSidebar>(panels_.context);
    show(*sidebar);
    // Rows appear after main-loop turns, so the test waits for both before it picks one.
    ASSERT_TRUE(test::pumpUntil([&] { return all<SessionRowView>(*sidebar).size() == 2; }));
    SessionRowView* row = all<SessionRowView>(*sidebar)[0];
    ASSERT_EQ(row->session(), alpha);

    // Pairs a menu item's label with a check that proves the item took effect on alpha.
    struct Case {
        const char* item;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"Rename", [&] { return sidebar->model().editingSessionID() == alpha->id; }},
        {"Close", [&] { return sidebar->model().sessionToDelete() == alpha->id; }},
    };
    for (const auto& c : cases) {
        // Button 3 is a right-click, which opens the row's menu.
        ASSERT_TRUE(test::clickOn(*row, 3)) << c.item;
        ASSERT_TRUE(test::pumpUntil([&] { return row->showsMenu(); })) << c.item;
        Gtk::Button* item = nullptr;
        collect(*row, [&](Gtk::Widget& w) {
            if (auto* b = dynamic_cast<Gtk::Button*>(&w); b && b->get_label() == c.item)
                item = b;
        });
        ASSERT_NE(item, nullptr) << c.item;
        ASSERT_TRUE(test::clickWidget(*item)) << c.item;
        EXPECT_TRUE(test::pumpUntil(c.done)) << c.item << " did nothing";
        EXPECT_TRUE(test::pumpUntil([&] { return !row->showsMenu(); })) << c.item;
        // Rename leaves the row editing; it must be ended with Return before the next case can
        // right-click the row again.
        if (sidebar->model().editingSessionID()) {
            // Return is the rename field's only way out.
            ASSERT_TRUE(test::pressKeysIn(*row, "Return"));
            ASSERT_TRUE(test::pumpUntil([&] { return !sidebar->model().editingSessionID(); }));
        }
    }
    // The Close case leaves alpha waiting for confirmation, and this dismisses that request.
    sidebar->model().cancelClose();
}

TEST_F(WorkspacePanels, StatusBarTogglesTheHomeDirectoryAndCallsBack) {
    const std::string dir = home_.path() + "/work";
    std::filesystem::create_directories(dir);
    panels_.manager.createSession("s", dir);
    auto* bar = Gtk::make_managed<StatusBar>(panels_.context);
    show(*bar);
    // The session's directory is shown with the home prefix as "~".
    EXPECT_TRUE(showsText(*bar, "~/work"));
    EXPECT_FALSE(bar->isHomeActive());

    auto* home = buttonWithTooltip(*bar, "Set as home directory");
    ASSERT_NE(home, nullptr);
    click(*home);
    drain();
    EXPECT_TRUE(bar->isHomeActive());
    EXPECT_EQ(home->get_tooltip_text(), "Home directory (active)");
    // The chosen home is saved to the config in its "~" form.
    EXPECT_EQ(VantorelConfig::load().homeDirectory, "~/work");
    click(*home);
    drain();
    EXPECT_FALSE(bar->isHomeActive());

    // The MCP chip reaches the separate MCP callback, so opened_ gets only the three config
    // targets, in click order.
    for (const char* tooltip : {"Vantorel Config", "Claude Code Config — ~/.claude/settings.json",
                                "Claude Code Project — .claude.json", "MCP Server Config"}) {
        auto* chip = buttonWithTooltip(*bar, tooltip);
        ASSERT_NE(chip, nullptr) << tooltip;
        click(*chip);
    }
    drain();
    EXPECT_EQ(opened_, (std::vector<ConfigEditorTarget>{ConfigEditorTarget::vantorel,
                                                        ConfigEditorTarget::claudeGlobal,
                                                        ConfigEditorTarget::claudeProject}));
    EXPECT_EQ(mcpOpened_, 1);

    // Without a session there is no directory to show.
    panels_.manager.destroySession(*panels_.manager.sessions()[0]);
    drain();
    // With no session left, the home toggle is hidden.
    EXPECT_FALSE(home->get_visible());
}

TEST_F(WorkspacePanels, DrawerShowsTheCheatSheetForTheTabAndKeepsFormsWhileOpen) {
    auto session = panels_.manager.createSession("s", home_.path());
    int built = 0;
    BottomDrawer::Forms forms;
    // Counts how often the add-server form is built, so the test can tell whether it was kept or
    // rebuilt.
    forms.addServer = [&](ShellContext&) {
        ++built;
        return Gtk::make_managed<Gtk::Label>("add form");
    };
    auto* drawer = Gtk::make_managed<BottomDrawer>(panels_.context, forms);
    show(*drawer);

    panels_.state.toggleCheatSheet();
    drain();
    EXPECT_TRUE(showsText(*drawer, "TABS"));
    EXPECT_TRUE(showsText(*drawer, "Ctrl+Shift+T"));
    // A Claude Code tab adds the NAVIGATION section with Claude's shortcuts to the cheat sheet.
    panels_.manager.addTab(TabKind::claudeCode(), *session);
    drain();
    EXPECT_TRUE(showsText(*drawer, "NAVIGATION"));
    EXPECT_TRUE(drawer->showsClaudeShortcuts());

    // Three mode switches while the drawer stays open must reuse the one form that was built.
    panels_.state.setDrawerMode(BottomDrawerMode::addMCP());
    panels_.state.setDrawerMode(BottomDrawerMode::cheatSheet());
    panels_.state.setDrawerMode(BottomDrawerMode::addMCP());
    drain();
    EXPECT_TRUE(showsText(*drawer, "Add MCP Server"));
    EXPECT_EQ(built, 1) << "switching modes while open keeps the form";

    // A detail view for a server that is not known still shows its name.
    panels_.state.setDrawerMode(BottomDrawerMode::mcpDetail("unknown server"));
    drain();
    EXPECT_TRUE(showsText(*drawer, "unknown server"));

    // Takes the first button in preorder as the drawer's close button.
    auto* close = all<Gtk::Button>(*drawer).front();
    click(*close);
    drain();
    EXPECT_TRUE(panels_.state.drawerMode().isClosed());
    // Reopening after a close builds the form again, so the count reaches 2.
    panels_.state.toggleAddMCP();
    drain();
    EXPECT_EQ(built, 2) << "a new opening starts the form afresh";
}
