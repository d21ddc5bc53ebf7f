// The MCP views built in-process on a registry over a sealed home: the page's
// counters, typed removal and paste-to-add, the panel's rows, the drawer forms.
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/MCPTestSupport.h"
#include "core/mcp/views/MCPShownText.h"
#include "ui/mcp/MCPAddServerForm.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPDeleteOverlay.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPServerDetailForm.h"
#include "ui/mcp/MCPServerRow.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/status/PulseClock.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "support/LoopWakeups.h"
#include "support/VisualOrder.h"
#include "support/WidgetTree.h"

using namespace vantorel;
using test::initGtk;
using test::walk;

namespace {

// Returns the first widget that the walk under root visits whose widget name equals name, or
// nullptr when none does; once one is found, later matches are ignored.
Gtk::Widget* byName(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (!found && std::string(w.get_name()) == name)
            found = &w;
    });
    return found;
}

// Counts a widget that does not exist the same as a hidden one, so a view may either leave an
// error label out or keep it hidden.
bool notShown(const Gtk::Widget* w) {
    return !w || !w->get_visible();
}

std::string text(Gtk::Widget& root, const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(byName(root, name));
    return label ? std::string(label->get_text()) : "<none>";
}

// Labels shown: visible themselves and inside visible parents up to `root`.
std::vector<std::string> labels(Gtk::Widget& root) {
    std::vector<std::string> out;
    const auto shown = [&](Gtk::Widget& w) {
        // Climbs from the label through its parents and stops before root, so root's own
        // visibility is never checked; any hidden widget on the way excludes the label.
        for (Gtk::Widget* p = &w; p && p != &root; p = p->get_parent())
            if (!p->get_visible())
                return false;
        return true;
    };
    // Collects the texts in walk order, so a label hidden by an invisible container is left out
    // even when the label itself is visible.
    walk(root, [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && shown(w))
            out.push_back(l->get_text());
    });
    return out;
}

// Linear search; the lists compared here hold only a view's labels.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The registry whose background file work drain() waits for.
MCPServerRegistry* gRegistry = nullptr;

// First waits for the registry's background file work, then dispatches every pending source on the
// default main context without blocking, stopping once an iteration dispatches nothing. The views
// have then caught up before the next check. With no registry set, only the loop runs.
void drain() {
    if (gRegistry)
        test::settle(*gRegistry);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Emits "clicked" directly, so no pointer, window or mapping is needed. On a null or non-button
// widget, ASSERT_NE returns from click only and the test goes on to its next checks; otherwise the
// click's work is drained before returning.
void click(Gtk::Widget* widget) {
    auto* button = dynamic_cast<Gtk::Button*>(widget);
    ASSERT_NE(button, nullptr);
    g_signal_emit_by_name(button->gobj(), "clicked");
    drain();
}

} // namespace

// Each test gets a fresh sealed home holding a fake claude, a global config with two servers and a
// project config with one, and a registry loaded from them.
class MCPViewsTest : public testing::Test {
  protected:
    // The sealed home that every config file of the test is written into and read back from.
    test::TempHome home;
    // Owned here and exposed to drain() through gRegistry for the length of one test.
    std::unique_ptr<MCPServerRegistry> registry;

    void SetUp() override {
        // GTK is set up before any widget or the registry is created.
        initGtk();
        test::installFakeClaude(home);
        // An empty list.txt in the project folder; the pulse test's fake claude prints ./list.txt
        // once it is released.
        test::writeFile(home.file("project/list.txt"), "");
        // alpha is a command server with arguments and an environment, web an http server: the two
        // global servers every count below starts from.
        test::writeFile(home.file(".claude.json"), R"({"mcpServers": {
            "alpha": {"command": "npx", "args": ["-y", "a"], "env": {"TOKEN": "t"}},
            "web": {"type": "http", "url": "https://w"}}})");
        test::writeFile(home.file("project/.mcp.json"),
                        R"({"mcpServers": {"proj": {"command": "p"}}})");
        // The project folder is set before loading, so proj from the project's .mcp.json is listed
        // beside the global servers.
        registry = std::make_unique<MCPServerRegistry>();
        registry->setProjectDirectory(home.file("project"));
        registry->loadFromClaudeConfig();
        // Set before the drain, so that drain waits for the load's file work as well.
        gRegistry = registry.get();
        drain();
        // Only web is connected, which gives the page Total 3, Connected 1 and Global 2.
        registry->updateServerStatus("web", MCPStatus::connected(), std::nullopt, "12ms");
    }
    // Cleared so that drain() never reaches a registry the fixture has already destroyed.
    void TearDown() override { gRegistry = nullptr; }
    // Reads the file from disk on every call, so checks see what was actually written, not the
    // registry's own copy.
    nlohmann::json servers() { return test::readJson(home.file(".claude.json"))["mcpServers"]; }
};

// Total 3 counts alpha, web and proj; Global 2 counts the two servers from .claude.json; Cloud 0
// keeps the Cloud Servers heading hidden.
TEST_F(MCPViewsTest, PageCountsAndRemovesOnlyAfterTheTypedWord) {
    MCPConfigView page(*registry);
    EXPECT_EQ(text(page, "mcp-stat-Total"), "3");
    EXPECT_EQ(text(page, "mcp-stat-Connected"), "1");
    EXPECT_EQ(text(page, "mcp-stat-Global"), "2");
    EXPECT_EQ(text(page, "mcp-stat-Cloud"), "0");
    EXPECT_EQ(text(page, "mcp-folder-line"), "~/project");
    const auto shown = labels(page);
    EXPECT_TRUE(contains(shown, "Global Servers") && contains(shown, "Project Servers"));
    EXPECT_FALSE(contains(shown, "Cloud Servers"));

    // The overlay is part of the page from the start, hidden until a removal is asked for.
    auto* overlay = dynamic_cast<MCPDeleteOverlay*>(byName(page, "mcp-delete-overlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->get_visible());
    auto* card = byName(page, "mcp-card-alpha");
    ASSERT_NE(card, nullptr);
    click(byName(*card, "mcp-button-Remove"));
    EXPECT_TRUE(overlay->get_visible());
    // The word is checked with its case: lowercase leaves the button insensitive, and Return in
    // the field removes nothing either.
    overlay->field().set_text("delete");
    EXPECT_FALSE(overlay->removeButton().get_sensitive());
    overlay->field().activate(); // Return removes nothing
    drain();
    EXPECT_TRUE(servers().contains("alpha"));

    overlay->field().set_text("DELETE");
    ASSERT_TRUE(overlay->removeButton().get_sensitive());
    // While the file work runs the dialog stays, armed, and cannot be pressed again.
    g_signal_emit_by_name(overlay->removeButton().gobj(), "clicked");
    EXPECT_TRUE(overlay->get_visible());
    EXPECT_TRUE(page.deleteConfirmation().isArmed());
    EXPECT_FALSE(overlay->removeButton().get_sensitive());
    EXPECT_EQ(overlay->removeButton().get_label(), MCPDeleteOverlay::kRemovingLabel);
    // Only once the file work has settled does the dialog close, alpha leave the file and the
    // total drop to 2.
    drain();
    EXPECT_FALSE(overlay->get_visible());
    EXPECT_FALSE(servers().contains("alpha"));
    EXPECT_EQ(text(page, "mcp-stat-Total"), "2");
    bool backup = false;
    // Looks in the home for a file whose name starts with ".claude.json.backup-"; rfind with
    // position 0 tests for that prefix.
    for (const auto& f : std::filesystem::directory_iterator(home.path()))
        backup |= f.path().filename().string().rfind(".claude.json.backup-", 0) == 0;
    EXPECT_TRUE(backup);

    // A project server offers no removal here; one attempted all the same
    // leaves the dialog open with the reason.
    auto* project = byName(page, "mcp-card-proj");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(byName(*project, "mcp-button-Remove"), nullptr);
    EXPECT_EQ(byName(*project, "mcp-button-Edit"), nullptr);
    EXPECT_NE(byName(*project, "mcp-button-Copy"), nullptr);
    // The card offers no Remove, so the confirmation is opened by hand with proj's entry from the
    // registry.
    for (const auto& e : registry->servers())
        if (e.id == "proj")
            page.deleteConfirmation().open(e);
    drain();
    // Reopening clears the word typed for the earlier removal.
    EXPECT_EQ(overlay->field().get_text(), "");
    overlay->field().set_text("DELETE");
    click(&overlay->removeButton());
    // The refusal keeps the dialog open and shows its reason in the error label.
    EXPECT_TRUE(overlay->get_visible());
    EXPECT_TRUE(overlay->errorLabel().get_visible());
    EXPECT_EQ(overlay->errorLabel().get_text(),
              "\"proj\" is defined in the project's .mcp.json; remove it there");
}

TEST_F(MCPViewsTest, PageEditsKeepTheEnvironmentAndPasteAddsServers) {
    MCPConfigView page(*registry);
    // Edit replaces the card's values with entry fields named mcp-edit-<field>.
    click(byName(*byName(page, "mcp-card-alpha"), "mcp-button-Edit"));
    auto* args = dynamic_cast<Gtk::Entry*>(byName(page, "mcp-edit-Args"));
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->get_text(), "-y a");
    // Extra spaces around and between the words go; the arguments split on whitespace into "-y"
    // and "b".
    args->set_text("  -y   b  ");
    click(byName(*byName(page, "mcp-card-alpha"), "mcp-button-Save"));
    EXPECT_EQ(servers()["alpha"]["args"], nlohmann::json::array({"-y", "b"}));
    // Saving the command line leaves the environment in the file as it was.
    EXPECT_EQ(servers()["alpha"]["env"]["TOKEN"], "t");
    // After Save, the card shows values again and the edit fields are gone.
    EXPECT_EQ(byName(page, "mcp-edit-Args"), nullptr);

    // A status update while the user types leaves the field, its focus and caret alone.
    Gtk::Window window;
    // A second page inside a real window, so that keyboard focus and the caret exist; the window
    // owns the managed page.
    auto* host = Gtk::make_managed<MCPConfigView>(*registry);
    window.set_child(*host);
    window.present();
    click(byName(*byName(*host, "mcp-card-alpha"), "mcp-button-Edit"));
    auto* command = dynamic_cast<Gtk::Entry*>(byName(*host, "mcp-edit-Command"));
    ASSERT_NE(command, nullptr);
    command->grab_focus();
    command->set_position(2);
    // alpha's own status changes while its edit field is open.
    registry->updateServerStatus("alpha", MCPStatus::failed("x"), std::nullopt, std::nullopt);
    drain();
    // The same entry object, not a rebuilt one.
    EXPECT_EQ(byName(*host, "mcp-edit-Command"), command);
    auto* focus = window.get_focus();
    // Focus may rest on a widget inside the entry, so a descendant of the entry is also accepted.
    EXPECT_TRUE(focus && (focus == command || focus->is_ancestor(*command)));
    EXPECT_EQ(command->get_position(), 2);
    window.destroy();

    auto& section = page.addSection();
    // An empty paste box shows its placeholder.
    EXPECT_TRUE(section.editor().isShowingPlaceholder());
    // Servers pasted without an mcpServers wrapper, one of them named like the existing alpha.
    section.editor().textView().get_buffer()->set_text(
        R"({"alpha": {"command": "x"}, "new one": {"command": "n"}})");
    drain();
    auto* add = dynamic_cast<Gtk::Button*>(byName(section, "mcp-add-parsed"));
    ASSERT_NE(add, nullptr);
    // The button counts both pasted servers, the existing name included.
    EXPECT_EQ(add->get_label(), "Add 2 servers");
    click(add);
    // alpha keeps its stored command; only "new one" is added from the paste.
    EXPECT_EQ(servers()["alpha"]["command"], "npx");
    EXPECT_EQ(servers()["new one"]["command"], "n");
    EXPECT_TRUE(section.editor().isShowingPlaceholder());
    EXPECT_EQ(section.editor().textView().get_buffer()->get_text(), "");
    // After a successful add the box is empty, its placeholder is back, and the form holds no
    // result.
    EXPECT_FALSE(section.form().result());
}

// A server named U+202E + "evil" once showed as "live" and turned the text
// after it around; isolated, it still read "live" itself. Names from the file
// show their direction controls, read in the order of their characters, and
// what follows them in a label stays in place.
TEST_F(MCPViewsTest, ANameWithDirectionControlsShowsThemAndReadsInOrder) {
    // The name holds the override control itself, while shown is how the views write it out, with
    // the control as its code.
    const std::string name = "rlo-\u202e"
                             "evil";
    const std::string shown = "rlo-<U+202E>evil";
    test::writeFile(home.file(".claude.json"),
                    R"({"mcpServers": {")" + name + R"(": {"command": "npx-\u202eevil",
                        "args": ["-y", "\u2067\u05e9\u05dc"]},
                        "\u05e9\u05dc\u05d5\u05dd\u202ex": {"command": "y"}}})");
    registry->loadFromClaudeConfig();
    drain();
    // On screen, where labels are laid out in their real fonts.
    Gtk::Window window;
    // Wide enough that the page, which expands, and the panel both get laid out side by side.
    window.set_default_size(1200, 800);
    auto* both = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto* page = Gtk::make_managed<MCPConfigView>(*registry);
    auto* panel =
        Gtk::make_managed<MCPPanel>(*registry, MCPPanel::Callbacks{nullptr, nullptr, nullptr});
    page->set_hexpand(true);
    both->append(*page);
    both->append(*panel);
    window.set_child(*both);
    window.present();
    // visualText needs laid-out labels, so the test waits until both views are mapped.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return page->get_mapped() && panel->get_mapped(); }));
    auto* card = byName(*page, "mcp-card-" + name);
    auto* row = byName(*panel, "mcp-row-" + name);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(row, nullptr);
    // The card's name label holds the name with its control shown as a code.
    EXPECT_EQ(text(*card, "mcp-card-name"), shown);
    // The card's values too; a right-to-left argument stays isolated.
    EXPECT_TRUE(contains(labels(*card), "npx-<U+202E>evil"));
    // The argument list, wrapped in the direction marks the card adds around it and around each
    // argument; the control inside the argument is written as its code and the Hebrew letters are
    // kept.
    EXPECT_TRUE(contains(labels(*card), "\u200e\u2068-y \u2066<U+2067>\u2069\u05e9\u05dc\u2069"));
    // A Hebrew name reads from the right, and its mark still reads as one
    // piece, left to right.
    auto* hebrew = byName(*page, "mcp-card-\u05e9\u05dc\u05d5\u05dd\u202ex");
    ASSERT_NE(hebrew, nullptr);
    auto* hebrewName = dynamic_cast<Gtk::Label*>(byName(*hebrew, "mcp-card-name"));
    ASSERT_NE(hebrewName, nullptr);
    // The displayed order from left to right: the Hebrew letters read from the right, so they come
    // last, reversed, with "x<U+202E>" kept left to right at the left end.
    EXPECT_EQ(test::visualText(*hebrewName), "x<U+202E>\u05dd\u05d5\u05dc\u05e9");
    EXPECT_TRUE(contains(labels(*row), shown));
    // Every row label holding the shown name also lays out in the order of its characters.
    walk(*row, [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->get_text().raw() == shown) {
            EXPECT_EQ(test::visualText(*l), shown);
        }
    });

    click(byName(*card, "mcp-button-Remove"));
    Gtk::Label* title = nullptr;
    // The dialog's title is found by its form, starting with "Remove " and ending in '?'.
    walk(*byName(*page, "mcp-delete-overlay"), [&](Gtk::Widget& w) {
        auto* l = dynamic_cast<Gtk::Label*>(&w);
        if (l && l->get_text().raw().rfind("Remove ", 0) == 0 && l->get_text().raw().back() == '?')
            title = l;
    });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->get_text().raw(), "Remove " + shown + "?");
    // Laid out, the name reads as its characters go and the question mark
    // still ends the line.
    EXPECT_EQ(test::visualText(*title), "Remove " + shown + "?");
    // Only what is shown changes; the file keeps the name and the command as written.
    EXPECT_TRUE(servers().contains(name)) << "the file holds the name as it is";
    EXPECT_EQ(servers()[name]["command"], "npx-\u202e"
                                          "evil");
}

// A failed add once emptied the paste box, and the pasted JSON was gone.
TEST_F(MCPViewsTest, PasteBoxKeepsTheTextUntilItsServersAreSaved) {
    MCPConfigView page(*registry);
    auto& section = page.addSection();
    auto buffer = section.editor().textView().get_buffer();
    // "!!!" has no usable name, and "late" will clash with a server another program adds.
    const std::string pasted = R"({"late": {"command": "mine"}, "!!!": {"command": "x"}})";
    buffer->set_text(pasted);
    drain();
    // Another program writes a server of the same name first: the write is refused.
    test::writeFile(home.file(".claude.json"), R"({"mcpServers": {
        "alpha": {"command": "npx", "args": ["-y", "a"], "env": {"TOKEN": "t"}},
        "web": {"type": "http", "url": "https://w"}, "late": {"command": "theirs"}}})");
    // The add is refused, and the pasted text stays exactly as it was.
    click(byName(section, "mcp-add-parsed"));
    EXPECT_EQ(buffer->get_text().raw(), pasted);
    EXPECT_FALSE(section.editor().isShowingPlaceholder());
    // A result stays, and so does the add button, so the same paste can be tried again.
    ASSERT_TRUE(section.form().result());
    EXPECT_NE(byName(section, "mcp-add-parsed"), nullptr) << "it can be tried again";
    const std::string why = text(section, "mcp-add-skipped");
    // The message begins by naming both skips in order; the reason given for late is checked only
    // for its wording.
    EXPECT_EQ(why.rfind("Nothing added. Skipped !!! (no usable name); late (", 0), 0u) << why;
    EXPECT_NE(why.find("already in claude.json"), std::string::npos) << why;
    // The other program's server is not overwritten.
    EXPECT_EQ(servers()["late"]["command"], "theirs");

    // Fixed and added: saved, so the box empties.
    buffer->set_text(R"({"later": {"command": "mine"}})");
    drain();
    EXPECT_EQ(byName(section, "mcp-add-skipped"), nullptr) << "the old refusal goes with its text";
    click(byName(section, "mcp-add-parsed"));
    EXPECT_EQ(servers()["later"]["command"], "mine");
    EXPECT_EQ(buffer->get_text(), "");
    EXPECT_TRUE(section.editor().isShowingPlaceholder());
}

TEST_F(MCPViewsTest, PanelCountsActiveServersAndCollapses) {
    // Counters for the add callback and for the clicked row's server name; the third callback is
    // not used.
    int adds = 0;
    std::string clicked;
    MCPPanel panel(*registry,
                   {[&] { ++adds; }, [&](const MCPServerEntry& e) { clicked = e.name; }, nullptr});
    // All three servers are active at first.
    EXPECT_EQ(text(panel, "mcp-active-count"), "3");
    // Toggling alpha makes it inactive; its row stays listed, but the count drops to 2.
    registry->toggleServer("alpha");
    drain();
    EXPECT_EQ(text(panel, "mcp-active-count"), "2");
    EXPECT_NE(byName(panel, "mcp-row-alpha"), nullptr);
    click(byName(panel, "mcp-add-server"));
    EXPECT_EQ(adds, 1);

    // Collapsing hides the body in its revealer while the header count stays current.
    panel.setExpanded(false);
    drain();
    auto* body = dynamic_cast<Gtk::Revealer*>(byName(panel, "mcp-panel-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->get_reveal_child());
    EXPECT_EQ(text(panel, "mcp-active-count"), "2");
    registry->toggleServer("alpha");
    drain();
    // The revealer is looked up again, so a rebuilt body would be caught as well.
    EXPECT_FALSE(dynamic_cast<Gtk::Revealer*>(byName(panel, "mcp-panel-body"))->get_reveal_child())
        << "a list change keeps the panel collapsed";
    EXPECT_EQ(text(panel, "mcp-active-count"), "3");
}

// A refused ~/.claude.json once showed as an empty list with no word why.
TEST_F(MCPViewsTest, ARefusedFileSaysWhyOnThePageAndInThePanel) {
    MCPConfigView page(*registry);
    MCPPanel panel(*registry, {nullptr, nullptr, nullptr});
    // A good file shows no error on either view.
    EXPECT_TRUE(notShown(byName(page, "mcp-last-error")));
    EXPECT_TRUE(notShown(byName(panel, "mcp-panel-error")));
    // The good file's text, kept to build the valid file later.
    const std::string good = test::readFile(home.file(".claude.json"));

    // The trailing comma after alpha's object makes the file invalid; the 1e400 beside it is out
    // of range for a double, but the last step shows it alone is accepted.
    test::writeFile(home.file(".claude.json"), R"({"big": 1e400, "mcpServers": {"alpha": {},}})");
    registry->loadFromClaudeConfig();
    drain();
    // The page and the panel must each name the file and the error position in their own error
    // labels.
    for (const auto& [view, name] : {std::pair<Gtk::Widget*, const char*>{&page, "mcp-last-error"},
                                     {&panel, "mcp-panel-error"}})
        EXPECT_NE(text(*view, name).find(".claude.json\" is not valid JSON (error at byte 42)"),
                  std::string::npos)
            << name << ": " << text(*view, name);

    // The good file with its opening brace swapped for one that begins with the huge number: valid
    // JSON, so both errors go and alpha is listed again.
    test::writeFile(home.file(".claude.json"), R"({"big": 1e400, )" + good.substr(1));
    registry->loadFromClaudeConfig();
    drain();
    EXPECT_TRUE(notShown(byName(page, "mcp-last-error")));
    EXPECT_TRUE(notShown(byName(panel, "mcp-panel-error")));
    EXPECT_NE(byName(panel, "mcp-row-alpha"), nullptr) << "a number of any size is no fault";
}

TEST_F(MCPViewsTest, DrawerFormsAddMarkExistingAndEditTheShownServer) {
    MCPAddServerForm form(*registry);
    // Here the paste uses the mcpServers wrapper; web is already listed, fresh is new.
    form.editor().textView().get_buffer()->set_text(
        R"({"mcpServers": {"web": {"url": "https://x"}, "fresh": {"command": "f"}}})");
    drain();
    EXPECT_EQ(text(form, "mcp-existing"), "Already exists: web");
    // How many times the form has drawn its result area, kept so later draws can be counted.
    const int parsedShown = form.timesShown();
    click(byName(form, "mcp-add-parsed"));
    EXPECT_TRUE(form.isShowingSuccess());
    EXPECT_EQ(servers()["fresh"]["command"], "f");
    // Once added, fresh is among the names already listed, yet the drawn result stays as it was.
    EXPECT_EQ(text(form, "mcp-existing"), "Already exists: web, fresh");
    EXPECT_EQ(form.timesShown(), parsedShown)
        << "the parsed servers stay drawn when only the names already listed change";
    // A status change leaves the result area alone.
    const int shown = form.timesShown();
    // A status change for the new server, which must not redraw the result area.
    registry->updateServerStatus("fresh", MCPStatus::connected(), std::nullopt, std::nullopt);
    drain();
    EXPECT_EQ(form.timesShown(), shown);

    int closed = 0;
    // The detail form for alpha, with a close callback that counts its calls.
    MCPServerDetailForm detail(*registry, "alpha", [&] { ++closed; });
    // The command and its arguments joined by spaces.
    EXPECT_EQ(text(detail, "mcp-detail-Command"), "npx -y a");
    click(byName(detail, "mcp-detail-Edit"));
    auto* url = dynamic_cast<Gtk::Entry*>(byName(detail, "mcp-detail-edit-URL"));
    ASSERT_NE(url, nullptr);
    url->set_text("https://moved");
    // Switching servers mid-edit never saves the first server's texts.
    detail.setServerName("web");
    drain();
    EXPECT_EQ(byName(detail, "mcp-detail-edit-URL"), nullptr);
    detail.setServerName("alpha");
    drain();
    click(byName(detail, "mcp-detail-Edit"));
    // Saving alpha without changes writes no URL and keeps its environment.
    click(byName(detail, "mcp-detail-Save"));
    EXPECT_FALSE(servers()["alpha"].contains("url"));
    EXPECT_EQ(servers()["alpha"]["env"]["TOKEN"], "t");

    // Remove in the detail form removes the server, calls the close callback once and shows
    // "Server not found".
    click(byName(detail, "mcp-detail-Remove"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(servers().contains("alpha"));
    EXPECT_EQ(text(detail, "mcp-detail-missing"), "Server not found");
}

// The page and the panel follow the list in place: a status change redraws
// only its own server's card or row; the others, and the page around them,
// stay the same widgets.
TEST_F(MCPViewsTest, AStatusChangeTouchesOnlyItsOwnCardAndRow) {
    MCPConfigView page(*registry);
    // An empty Callbacks: no callback is set.
    MCPPanel panel(*registry, {});
    auto* alpha = page.card("alpha");
    auto* web = page.card("web");
    auto* proj = page.card("proj");
    ASSERT_TRUE(alpha && web && proj);
    auto* alphaRow = panel.row("alpha");
    auto* webRow = panel.row("web");
    ASSERT_TRUE(alphaRow && webRow);
    auto* total = byName(page, "mcp-stat-Total");
    // Draw counters captured beforehand, so each server's redraws can be compared after the
    // change.
    const int webParts = web->partsDrawn();
    const int projParts = proj->partsDrawn();
    const int alphaParts = alpha->partsDrawn();
    const int webDrawn = webRow->timesDrawn();
    const int alphaDrawn = alphaRow->timesDrawn();
    // What may be under the pointer: the card's buttons, the row's texts.
    const auto kept = [](Gtk::Widget& root, auto isKind) {
        std::vector<Gtk::Widget*> out;
        walk(root, [&](Gtk::Widget& w) {
            if (isKind(w))
                out.push_back(&w);
        });
        return out;
    };
    const auto isButton = [](Gtk::Widget& w) { return dynamic_cast<Gtk::Button*>(&w) != nullptr; };
    const auto isLabel = [](Gtk::Widget& w) { return dynamic_cast<Gtk::Label*>(&w) != nullptr; };
    const auto cardButtons = kept(*alpha, isButton);
    const auto rowLabels = kept(*alphaRow, isLabel);

    // Only alpha fails; its status word goes to the row and its reason to the card.
    registry->updateServerStatus("alpha", MCPStatus::failed("refused"), std::nullopt, std::nullopt);
    drain();
    EXPECT_EQ(kept(*alpha, isButton), cardButtons) << "a button under the pointer was replaced";
    EXPECT_EQ(kept(*alphaRow, isLabel), rowLabels) << "the row's texts were replaced";
    EXPECT_TRUE(contains(labels(*alphaRow), "failed"));
    EXPECT_TRUE(contains(labels(*alpha), "refused"));
    EXPECT_EQ(page.card("alpha"), alpha) << "the card stays; its parts follow";
    // alpha's card redraws parts; web's and proj's draw nothing, and the row redraws exactly once.
    EXPECT_GT(alpha->partsDrawn(), alphaParts);
    EXPECT_EQ(web->partsDrawn(), webParts);
    EXPECT_EQ(proj->partsDrawn(), projParts);
    EXPECT_EQ(panel.row("alpha"), alphaRow);
    EXPECT_EQ(alphaRow->timesDrawn(), alphaDrawn + 1);
    EXPECT_EQ(webRow->timesDrawn(), webDrawn);
    EXPECT_EQ(byName(page, "mcp-stat-Total"), total);
    // Connected stays 1, since web is still connected.
    EXPECT_EQ(text(page, "mcp-stat-Connected"), "1");

    // The same list again redraws nothing.
    registry->updateServerStatus("alpha", MCPStatus::failed("refused"), std::nullopt, std::nullopt);
    // Read before the drain, so any redraw the repeated status queues would still be counted.
    const int after = alpha->partsDrawn();
    drain();
    EXPECT_EQ(alpha->partsDrawn(), after);
    EXPECT_EQ(alphaRow->timesDrawn(), alphaDrawn + 1);

    // A server that goes takes only its own card and row with it.
    registry->toggleServer("web");
    drain();
    registry->removeServer("web");
    drain();
    EXPECT_EQ(page.card("web"), nullptr);
    EXPECT_EQ(panel.row("web"), nullptr);
    EXPECT_EQ(page.card("alpha"), alpha);
    EXPECT_EQ(panel.row("alpha"), alphaRow);
    // Two remain: alpha and proj.
    EXPECT_EQ(text(page, "mcp-stat-Total"), "2");
}

// A page of many servers comes a few cards at a time; once the main loop has
// run, every server has its card, in the list's order, and the cards made
// first are still the same widgets.
TEST_F(MCPViewsTest, APageOfManyServersEndsWithEveryCardInOrder) {
    nlohmann::json doc;
    // Eleven servers s00 to s10, the digits coming from i / 10 and i % 10 (i = 10 gives "s10");
    // two digits keep nlohmann's sorted object keys in numeric order.
    for (int i = 0; i < 11; ++i)
        doc["mcpServers"]["s" + std::to_string(i / 10) + std::to_string(i % 10)] = {
            {"command", "c"}};
    test::writeFile(home.file(".claude.json"), doc.dump());
    registry->loadFromClaudeConfig();
    drain();
    MCPConfigView page(*registry);
    MCPServerCard* first = page.card("s00");
    // Right after construction, s00's card exists; the rest may follow on later turns.
    ASSERT_NE(first, nullptr) << "the first cards come at once";
    drain();
    std::vector<std::string> shown;
    // Every card in walk order, proj's included, so there are at least as many as the eleven
    // global servers.
    walk(page, [&](Gtk::Widget& w) {
        if (auto* card = dynamic_cast<MCPServerCard*>(&w))
            shown.push_back(card->id());
    });
    std::vector<std::string> listed;
    for (const auto& e : registry->servers())
        if (e.source == ConfigSource::claudeJson)
            listed.push_back(e.id);
    ASSERT_EQ(listed.size(), 11u);
    ASSERT_GE(shown.size(), listed.size());
    // The first eleven cards are the global servers in the registry's order.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 11), listed);
    EXPECT_EQ(page.card("s00"), first);
    // The total counts every listed server, eleven global plus proj.
    EXPECT_EQ(text(page, "mcp-stat-Total"), std::to_string(registry->servers().size()));
}

// The panel too: its first rows at once, the rest on later turns, ending
// with one row per server in the list's order, a server added meanwhile
// included.
TEST_F(MCPViewsTest, APanelOfManyServersEndsWithEveryRowInOrder) {
    nlohmann::json doc;
    // The even numbers 0 to 38 give twenty servers, s00, s02 and so on up to s38.
    for (int i = 0; i < 40; i += 2)
        doc["mcpServers"]["s" + std::to_string(i / 10) + std::to_string(i % 10)] = {
            {"command", "c"}};
    test::writeFile(home.file(".claude.json"), doc.dump());
    registry->loadFromClaudeConfig();
    drain();
    MCPPanel panel(*registry, {});
    MCPServerRow* first = panel.row("s00");
    ASSERT_NE(first, nullptr) << "the first rows come at once";
    // The odd numbers fill in the gaps while the panel may still be adding rows: forty servers in
    // all.
    for (int i = 1; i < 40; i += 2)
        doc["mcpServers"]["s" + std::to_string(i / 10) + std::to_string(i % 10)] = {
            {"command", "c"}};
    test::writeFile(home.file(".claude.json"), doc.dump());
    registry->loadFromClaudeConfig();
    drain();
    std::vector<std::string> shown;
    walk(panel, [&](Gtk::Widget& w) {
        if (auto* row = dynamic_cast<MCPServerRow*>(&w))
            shown.push_back(row->id());
    });
    std::vector<std::string> listed;
    for (const auto& e : registry->servers())
        listed.push_back(e.id);
    ASSERT_GE(listed.size(), 40u);
    // One row per listed server, proj included, in the registry's order, with s00 still the first
    // row made.
    EXPECT_EQ(shown, listed);
    EXPECT_EQ(panel.row("s00"), first);
}

// While a server is tested, its card and the page's Test All button show
// that it runs by a pulse on the shared pulse clock: at the pulse's frame
// rate, not the display's, and none while the page is not on screen.
TEST_F(MCPViewsTest, ATestUnderWayPulsesAtThePulsePaceOnlyWhileShown) {
    using namespace std::chrono_literals;
    // The fake claude waits while ./hold exists, checking every 0.05 s, then prints ./list.txt,
    // both relative to the folder it runs in.
    const std::string hold = home.file("project/hold");
    test::installFakeClaude(home, "#!/bin/sh\nwhile [ -e ./hold ]; do sleep 0.05; done\n"
                                  "cat ./list.txt 2>/dev/null\n");
    test::writeFile(hold, "");
    Gtk::Window window;
    window.set_default_size(900, 700);
    auto* page = Gtk::make_managed<MCPConfigView>(*registry);
    window.set_child(*page);
    window.present();
    ASSERT_TRUE(test::runMainLoopUntil([&] { return page->get_mapped(); }));
    drain();
    // Nothing pulses before a test is started.
    EXPECT_FALSE(PulseClock::shared().isRunning());

    Gtk::Widget* test = nullptr;
    walk(*page->card("alpha"), [&](Gtk::Widget& w) {
        if (!test && std::string(w.get_name()) == "mcp-button-Test")
            test = &w;
    });
    click(test);
    ASSERT_TRUE(registry->isRefreshing());
    ASSERT_TRUE(test::runMainLoopUntil([] { return PulseClock::shared().isRunning(); }));
    // Past the buttons' own short transitions after the click.
    test::wakeupsDuring(window, 500ms);
    const auto span = 2000ms;
    // span.count() is 2000 ms, so the bound is twice kFramesPerSecond; two frames of slack are
    // allowed on top.
    const long pulseFrames = span.count() * PulseClock::kFramesPerSecond / 1000;
    const auto shown = test::wakeupsDuring(window, span);
    EXPECT_GT(shown.frames, 0) << "the pulse moves";
    EXPECT_LE(shown.frames, pulseFrames + 2) << "paced by the pulse, not by the display";

    // Hiding the window must stop the shared clock, and its wakeup count must then stay put for
    // 500 ms.
    window.set_visible(false);
    ASSERT_TRUE(test::runMainLoopUntil([] { return !PulseClock::shared().isRunning(); }));
    const long wakeups = PulseClock::shared().wakeups();
    test::wakeupsDuring(window, 500ms);
    EXPECT_EQ(PulseClock::shared().wakeups(), wakeups) << "nothing pulses while hidden";

    window.present();
    ASSERT_TRUE(test::runMainLoopUntil([] { return PulseClock::shared().isRunning(); }))
        << "the pulse resumes when shown";
    // Removing the file releases the fake claude, so the refresh can end.
    std::filesystem::remove(hold);
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry->isRefreshing(); }));
    drain();
    EXPECT_FALSE(PulseClock::shared().isRunning()) << "the test is over: nothing pulses";
    window.destroy();
}

// Servers whose edits belong elsewhere say so where Edit and Remove would be.
TEST_F(MCPViewsTest, ProjectServersSayWhyTheyCannotBeEditedHere) {
    MCPConfigView page(*registry);
    auto* project = page.card("proj");
    ASSERT_NE(project, nullptr);
    // The refusal stands where Edit and Remove would be, naming the file that holds proj.
    EXPECT_EQ(text(*project, "mcp-edit-refusal"),
              "\"proj\" is defined in the project's .mcp.json; edit it there");
    // A global server's card has no refusal.
    EXPECT_EQ(byName(*page.card("alpha"), "mcp-edit-refusal"), nullptr);

    // A no-op close callback.
    MCPServerDetailForm detail(*registry, "proj", [] {});
    EXPECT_EQ(text(detail, "mcp-detail-refusal"),
              "\"proj\" is defined in the project's .mcp.json; edit it there");
    EXPECT_EQ(byName(detail, "mcp-detail-Edit"), nullptr);
}

// Fields of megabytes reach no label whole; the edit field of one too long
// to edit shows it cut and read-only, and a save keeps the stored value.
TEST_F(MCPViewsTest, HugeFieldsAreShownCutAndKeptWhole) {
    // Two fields of a mebibyte each and a command of 300 000 characters.
    const std::string bigArg(1024 * 1024, 'a');
    const std::string bigEnv(1024 * 1024, 'e');
    test::writeFile(home.file(".claude.json"),
                    nlohmann::json{{"mcpServers",
                                    {{"big",
                                      {{"command", std::string(300000, 'c')},
                                       {"args", {"-y", bigArg}},
                                       {"env", {{"K", bigEnv}}}}}}}}
                        .dump());
    registry->loadFromClaudeConfig();
    drain();
    MCPConfigView page(*registry);
    MCPPanel panel(*registry, {});
    MCPServerDetailForm detail(*registry, "big", [] {});
    size_t longest = 0;
    // The longest text held by any label or entry in the three views, in bytes.
    for (Gtk::Widget* root : std::initializer_list<Gtk::Widget*>{&page, &panel, &detail})
        walk(*root, [&](Gtk::Widget& w) {
            if (auto* l = dynamic_cast<Gtk::Label*>(&w))
                longest = std::max(longest, std::string(l->get_text()).size());
            if (auto* e = dynamic_cast<Gtk::Entry*>(&w))
                longest = std::max(longest, std::string(e->get_text()).size());
        });
    // No text shown is longer than four times kMessage in bytes.
    EXPECT_LE(longest, 4 * MCPShownText::kMessage) << "every shown text is cut";
    // The card shows the start of the arguments joined by a space.
    EXPECT_EQ(text(*page.card("big"), "mcp-card-value-Args").substr(0, 6), "-y aaa");

    click(byName(*page.card("big"), "mcp-button-Edit"));
    auto* args = dynamic_cast<Gtk::Entry*>(byName(page, "mcp-edit-Args"));
    auto* command = dynamic_cast<Gtk::Entry*>(byName(page, "mcp-edit-Command"));
    ASSERT_TRUE(args && command);
    // Fields too long to edit are offered read-only, cut to at most four times kLine bytes; the
    // short URL field stays editable.
    EXPECT_FALSE(args->get_editable());
    EXPECT_FALSE(command->get_editable());
    EXPECT_LE(std::string(args->get_text()).size(), 4 * MCPShownText::kLine);
    auto* url = dynamic_cast<Gtk::Entry*>(byName(page, "mcp-edit-URL"));
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->get_editable());
    url->set_text("https://big");
    // Saving a changed URL keeps the command, arguments and environment as stored, not as the cut
    // texts shown.
    click(byName(*page.card("big"), "mcp-button-Save"));
    const auto saved = servers()["big"];
    EXPECT_EQ(saved["url"], "https://big");
    EXPECT_EQ(saved["args"], nlohmann::json::array({"-y", bigArg})) << "the stored value stays";
    EXPECT_EQ(saved["command"], std::string(300000, 'c'));
    EXPECT_EQ(saved["env"]["K"], bigEnv);
}
