// The window as the application builds it, in every built-in skin and mode:
// its rendered pixels show tab names and the empty state in their skin
// colours, and new sessions take the skin's session colours.
#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPPasteForm.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "core/skins/SkinManager.h"
#include "support/PointerDriver.h"
#include "support/Screenshot.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/sidebar/SessionRowView.h"
#include "ui/shell/ShellTheme.h"
#include "ui/status/ActivePill.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cstdio>
#include <functional>

using namespace vantorel;

namespace {

std::string hex(const RGBA& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(c.red * 255 + 0.5),
                  static_cast<int>(c.green * 255 + 0.5), static_cast<int>(c.blue * 255 + 0.5));
    return text;
}

// Text is drawn in its colour over what lies beneath: the darkest or
// brightest pixel of the glyphs is that colour laid over the background.
void expectInk(const test::Screenshot& shot, Gtk::Widget& widget, const RGBA& textColor,
               const std::string& what) {
    // The screenshot yields the glyphs' extreme pixel as ink and the colour under the widget as
    // background.
    const auto marks = shot.marksOf(widget);
    // Compositing first lets a translucent skin text colour be compared with how it actually lands
    // on the background.
    const RGBA expected = compositeOver(textColor, marks.background);
    // The contrast floor runs before the channel checks, so a label that drew nothing, with ink
    // equal to background, fails with a message saying so.
    EXPECT_GT(contrastRatio(marks.ink, marks.background), 1.5)
        << what << ": " << hex(marks.ink) << " hardly differs from " << hex(marks.background);
    // A tolerance of 0.1 per channel allows about 25 of 255 levels.
    constexpr double kTolerance = 0.1; // anti-aliasing and hinting
    EXPECT_NEAR(marks.ink.red, expected.red, kTolerance)
        << what << ": " << hex(marks.ink) << " expected " << hex(expected);
    // Only the red check prints both colours; the green and blue failures name just the place.
    EXPECT_NEAR(marks.ink.green, expected.green, kTolerance) << what;
    EXPECT_NEAR(marks.ink.blue, expected.blue, kTolerance) << what;
}

// Returns the first mapped label in walk order whose text matches exactly, or nullptr; the mapped
// check skips labels on pages or stacks that are not showing.
Gtk::Label* labelWithText(Gtk::Widget& root, const std::string& text) {
    Gtk::Label* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        auto* label = dynamic_cast<Gtk::Label*>(&w);
        // Once a label is found, later matches are ignored, so the first one in walk order wins.
        if (!found && label && label->get_mapped() && label->get_text().raw() == text)
            found = label;
    });
    return found;
}

// Returns the first mapped widget carrying the CSS class that is also a T; if a class match has
// another type, found stays null and the walk keeps looking.
template <typename T> T* findWithClass(Gtk::Widget& root, const char* cssClass) {
    T* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (!found && w.get_mapped() && w.has_css_class(cssClass))
            found = dynamic_cast<T*>(&w);
    });
    return found;
}

// Builds a minimal skin whose session colours differ per index: i = 0 gives "#1440c8" and i = 1
// gives "#1840c5", with the middle byte fixed at 0x40.
nlohmann::json skinWithColours(const std::string& id, int count) {
    auto skin = test::minimalSkin(id);
    skin["sessionColors"] = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        char text[8];
        // Each value stays two hex digits for the counts used here, so seven characters and the
        // terminator fill the eight-byte buffer.
        std::snprintf(text, sizeof text, "#%02x40%02x", 20 + 4 * i, 200 - 3 * i);
        skin["sessionColors"].push_back(text);
    }
    return skin;
}

} // namespace

// A fixture that presents the real main window for each test and restores the shared skin manager
// afterwards.
class SkinWindow : public ::testing::Test {
  protected:
    // One application object serves the whole suite; NON_UNIQUE keeps it from registering as a
    // single instance, so test processes running side by side do not meet each other.
    static void SetUpTestSuite() {
        app_ =
            Gtk::Application::create("dev.vantorel.skintest", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    // Runs three rounds of every pending main-loop event without blocking, each followed by a 20
    // ms sleep, so work that one round queues, such as a relayout after a restyle, gets its turn;
    // each call takes at least 60 ms.
    static void drain() {
        for (int i = 0; i < 3; ++i) {
            while (g_main_context_iteration(nullptr, false)) {
            }
            g_usleep(20'000);
        }
    }
    // Points the shared skin manager at the source tree's skins so the built-in skins can be
    // activated, and opens an in-memory store so no session outlives the test.
    void SetUp() override {
        auto& skins = SkinManager::shared();
        skins.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
        skins.discoverSkins();
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        // Presenting and then draining gives the window its first layout, so tests find mapped
        // widgets with real sizes.
        window_->present();
        drain();
    }
    // The skin manager is a singleton that outlives each fixture, so dark mode and the default
    // skin are restored here; otherwise the next test would start in whatever skin this one left.
    void TearDown() override {
        window_->destroy();
        window_.reset();
        auto& skins = SkinManager::shared();
        skins.setIsDark(true);
        skins.setActiveSkinID(std::nullopt);
        drain();
    }
    // Sets the mode before the skin and then drains, so the restyle has reached the widgets before
    // any screenshot.
    void activate(const std::optional<std::string>& id, bool dark) {
        auto& skins = SkinManager::shared();
        skins.setIsDark(dark);
        skins.setActiveSkinID(id);
        drain();
    }
    // Runs the check under the default skin, Harbor and Phosphor, each dark
    // and light; stops at the first fatal failure as a plain loop would.
    void eachSkinAndMode(
        const std::function<void(const std::optional<std::string>&, bool, const std::string&)>&
            check) {
        // An empty optional selects the default skin; the label passed to the check uses
        // currentSkin().id, so the default skin appears under its real id.
        for (const std::optional<std::string>& id :
             {std::optional<std::string>{}, std::optional<std::string>{"harbor"},
              std::optional<std::string>{"phosphor"}}) {
            for (bool dark : {true, false}) {
                activate(id, dark);
                check(id, dark,
                      SkinManager::shared().currentSkin().id + (dark ? " dark" : " light"));
                // An ASSERT inside the check returns only from the lambda, so the loop tests for a
                // fatal failure after each run and stops there.
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // Static so that SetUpTestSuite can create it once; it lives for the whole suite.
    static inline Glib::RefPtr<Gtk::Application> app_;
    // Gives each test its own temporary home; files created through home_.file(), such as the MCP
    // config, are written there.
    test::TempHome home_;
    AppActions actions_;
    // The store and actions are declared before the window because MainWindow is built from them,
    // and members are destroyed in reverse order.
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(SkinWindow, TabNamesAndTheEmptyStateShowInTheirColoursInEverySkinAndMode) {
    auto& manager = window_->shell().sessionManager();
    // A fresh in-memory store must show exactly one session, which the two tab lookups below
    // depend on.
    ASSERT_EQ(manager.sessions().size(), 1u);
    const auto session = manager.activeSession();
    const auto inactive = manager.activeTab(*session);
    // The MCP tab added here is the one the test treats as active; the tab that was active before
    // becomes the inactive one.
    const auto active = manager.addTab(TabKind::mcpConfig(), *session);
    ASSERT_TRUE(inactive && active);

    eachSkinAndMode([&](const std::optional<std::string>& id, bool dark, const std::string& where) {
        Gtk::Label* activeName = nullptr;
        Gtk::Label* inactiveName = nullptr;
        // Tab-name labels are told apart by matching their text against each tab's nickname; only
        // mapped labels with the vr-tab-name class count.
        test::walk(*window_, [&](Gtk::Widget& w) {
            auto* label = dynamic_cast<Gtk::Label*>(&w);
            if (!label || !label->get_mapped() || !label->has_css_class("vr-tab-name"))
                return;
            if (label->get_text().raw() == active->nickname)
                activeName = label;
            else if (label->get_text().raw() == inactive->nickname)
                inactiveName = label;
        });
        ASSERT_TRUE(activeName && inactiveName) << where;
        // Menus and other toolkit widgets take the variant that reads on
        // the window: Phosphor stays dark in light mode.
        const bool toolkitDark = dark || id == "phosphor";
        EXPECT_EQ(ShellTheme::toolkitVariantIsDark(), toolkitDark) << where;
        {
            // A label the toolkit alone styles writes light on dark, or dark on light.
            Gtk::Window plain;
            auto* text = Gtk::make_managed<Gtk::Label>("menu");
            plain.set_child(*text);
            GdkRGBA ink{};
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(text->gobj())),
                                        &ink);
            G_GNUC_END_IGNORE_DEPRECATIONS
            EXPECT_EQ(ink.red + ink.green + ink.blue > 1.5, toolkitDark) << where;
        }
        // A single screenshot serves both tab checks, so they see the same frame.
        const test::Screenshot shot(*window_);
        // The active tab name must use text0 and the inactive one text2, each composited over the
        // pixels beneath it.
        expectInk(shot, *activeName, VR::text0(), where + ", active tab name");
        expectInk(shot, *inactiveName, VR::text2(), where + ", inactive tab name");
    });

    // Destroying every session from the back leaves no sessions, which is what brings up the empty
    // state.
    while (!manager.sessions().empty())
        manager.destroySession(*manager.sessions().back());
    eachSkinAndMode([&](const std::optional<std::string>&, bool, const std::string& where) {
        auto* title = findWithClass<Gtk::Label>(*window_, "empty-state-title");
        auto* hint = findWithClass<Gtk::Label>(*window_, "empty-state-hint");
        auto* symbol = findWithClass<Gtk::Image>(*window_, "empty-state-symbol");
        // All three empty-state parts must be mapped in each skin and mode before any pixels are
        // read.
        ASSERT_TRUE(title && hint && symbol) << where;
        const test::Screenshot shot(*window_);
        expectInk(shot, *title, VR::text2(), where + ", empty-state title");
        expectInk(shot, *hint, VR::text3(), where + ", empty-state hint");
        expectInk(shot, *symbol, VR::text3(), where + ", empty-state symbol");
    });
}

// Checks that a session's colour index is its position modulo the active skin's colour count, and
// that rows show that colour.
TEST_F(SkinWindow, NewSessionsTakeTheSkinsColoursModuloItsCount) {
    // Two user skins with three and five colours are written and rediscovered, so both can be
    // activated by id.
    const std::string user = SkinManager::userSkinsDirectory();
    test::writeSkin(user, "three", skinWithColours("three", 3));
    test::writeSkin(user, "five", skinWithColours("five", 5));
    SkinManager::shared().discoverSkins();
    activate("three", true);

    auto& manager = window_->shell().sessionManager();
    // The session the store starts with counts toward the five.
    while (manager.sessions().size() < 5)
        manager.createSession();
    drain();
    const auto& colours = SkinManager::shared().currentSkin().sessionColors;
    // Confirms that the "three" skin really loaded before modulo 3 is assumed below.
    ASSERT_EQ(colours.size(), 3u);
    std::vector<ActivePill*> pills;
    // Pills are collected in walk order, which the loop below pairs with session order.
    test::walk(*window_, [&](Gtk::Widget& w) {
        if (auto* pill = dynamic_cast<ActivePill*>(&w); pill && pill->get_mapped())
            pills.push_back(pill);
    });
    ASSERT_EQ(pills.size(), manager.sessions().size()) << "one pill per session row";
    for (size_t i = 0; i < manager.sessions().size(); ++i) {
        // With three colours, sessions 3 and 4 wrap to indices 0 and 1.
        EXPECT_EQ(manager.sessions()[i]->colorIndex, static_cast<int>(i % 3)) << i;
        // The pill colour is compared at full alpha, so only its hue has to match the skin's
        // entry.
        EXPECT_EQ(pills[i]->color().withAlpha(1), colours[i % 3]) << "row " << i;
    }

    // After switching to five colours, the sixth and seventh sessions take 5 % 5 = 0 and 6 % 5 =
    // 1: the index follows a session's position under the new count.
    activate("five", true);
    manager.createSession();
    EXPECT_EQ(manager.sessions().back()->colorIndex, 5 % 5) << "the next session follows the skin";
    manager.createSession();
    EXPECT_EQ(manager.sessions().back()->colorIndex, 6 % 5);
}

// The mode button switches with a real click and a skin switch follows: the
// sidebar's rows, their pills and the button itself are the same widgets
// afterwards (a rebuild inside the button's own click would free it), and
// they show the new colours; the MCP page keeps its card, draws none of its
// parts again, and its drawn status dot takes the new colour.
TEST_F(SkinWindow, ModeAndSkinSwitchesRestyleTheSidebarAndMCPPageInPlace) {
    // A config with one server named "alpha" gives the MCP page exactly one card.
    test::writeFile(home_.file(".claude.json"),
                    R"({"mcpServers": {"alpha": {"command": "npx", "args": ["-y", "a"]}}})");
    auto& manager = window_->shell().sessionManager();
    manager.createSession();
    manager.addTab(TabKind::mcpConfig(), *manager.activeSession());
    auto& registry = window_->shell().mcpRegistry();
    registry.loadFromClaudeConfig();
    MCPConfigView* page = nullptr;
    // Keeps pumping until a mapped MCP page shows the alpha card, since loading and building the
    // page are asynchronous.
    ASSERT_TRUE(test::pumpUntilTrue([&] {
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<MCPConfigView*>(&w); p && p->get_mapped())
                page = p;
        });
        return page && page->card("alpha");
    }));
    MCPServerCard* card = page->card("alpha");
    // The card's draw count is saved so later switches can be shown to draw none of its parts
    // again.
    const int cardParts = card->partsDrawn();
    // The card's status dot is drawn, not styled: it must follow too.
    Gtk::DrawingArea* dot = nullptr;
    // The first drawing area inside the card is taken as its status dot.
    test::walk(*card, [&](Gtk::Widget& w) {
        if (!dot)
            dot = dynamic_cast<Gtk::DrawingArea*>(&w);
    });
    ASSERT_NE(dot, nullptr);
    // Samples the pixel at the dot's centre in window coordinates and compares it with the
    // server's status colour over the card background, at a tolerance of 0.05; an ASSERT here ends
    // only this lambda.
    const auto dotShowsStatusColour = [&](const std::string& where) {
        graphene_rect_t box;
        ASSERT_TRUE(
            gtk_widget_compute_bounds(GTK_WIDGET(dot->gobj()), GTK_WIDGET(window_->gobj()), &box));
        const test::Screenshot shot(*window_);
        const RGBA centre = shot.at(static_cast<int>(box.origin.x + box.size.width / 2),
                                    static_cast<int>(box.origin.y + box.size.height / 2));
        const RGBA expected =
            compositeOver(MCPStatusStyle::statusColor(registry.servers().front()).resolve(),
                          shot.marksOf(*card).background);
        EXPECT_NEAR(centre.red, expected.red, 0.05) << where << ": " << hex(centre);
        EXPECT_NEAR(centre.green, expected.green, 0.05) << where << ": " << hex(centre);
        EXPECT_NEAR(centre.blue, expected.blue, 0.05) << where << ": " << hex(centre);
    };

    // Collects pointers to every row and pill; comparing two such lists checks widget identity, so
    // a rebuild fails even if the new widgets look the same.
    const auto sidebarWidgets = [&] {
        std::vector<Gtk::Widget*> found;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (dynamic_cast<SessionRowView*>(&w) || dynamic_cast<ActivePill*>(&w))
                found.push_back(&w);
        });
        return found;
    };
    const auto before = sidebarWidgets();
    ASSERT_EQ(before.size(), 2 * manager.sessions().size()) << "a row and a pill per session";
    const auto pillsShowSessionColours = [&](const std::string& where) {
        test::walk(*window_, [&](Gtk::Widget& w) {
            auto* pill = dynamic_cast<ActivePill*>(&w);
            // Each pill is checked against the row that contains it; pills outside a session row
            // are skipped.
            auto* row = pill ? dynamic_cast<SessionRowView*>(pill->get_ancestor(
                                   SessionRowView::get_type()))
                             : nullptr;
            if (!row)
                return;
            // VR::sessionColor resolves under the skin active at that moment, so this checks that
            // the pills picked up the new palette.
            EXPECT_EQ(pill->color().withAlpha(1),
                      VR::sessionColor(row->session()->colorIndex).withAlpha(1))
                << where << ", row " << row->session()->name;
        });
    };

    auto* button = findWithClass<Gtk::Button>(*window_, "vr-appearance");
    ASSERT_NE(button, nullptr);
    const bool wasDark = SkinManager::shared().isDark();
    // Reports an empty name when the button's child is not an image, so a missing icon also counts
    // as "changed".
    const auto iconOf = [](Gtk::Button& b) {
        auto* image = dynamic_cast<Gtk::Image*>(b.get_child());
        return image ? image->get_icon_name().raw() : std::string();
    };
    const std::string iconBefore = iconOf(*button);
    // A real pointer click makes the mode switch run inside the button's own click handler, the
    // situation in which a rebuild would free the button.
    ASSERT_TRUE(test::clickWidget(*button));
    // The test waits for the mode to flip and then drains, so any rebuild the switch queued has
    // already happened before identities are compared.
    ASSERT_TRUE(test::pumpUntilTrue([&] { return SkinManager::shared().isDark() != wasDark; }));
    drain();
    EXPECT_EQ(findWithClass<Gtk::Button>(*window_, "vr-appearance"), button)
        << "the mode button was made again";
    EXPECT_NE(iconOf(*button), iconBefore) << "the mode button shows the old mode";
    EXPECT_EQ(sidebarWidgets(), before) << "the rows were rebuilt by a mode switch";
    EXPECT_EQ(page->card("alpha"), card);
    pillsShowSessionColours("after the mode button");

    // The click already flipped the mode to the opposite of wasDark, so passing that same mode
    // changes only the skin.
    activate("harbor", !wasDark);
    EXPECT_EQ(sidebarWidgets(), before) << "the rows were rebuilt by a skin switch";
    EXPECT_EQ(page->card("alpha"), card) << "the MCP card was rebuilt by a skin switch";
    EXPECT_EQ(card->partsDrawn(), cardParts) << "a switch drew the card's parts again";
    dotShowsStatusColour("harbor");
    EXPECT_EQ(findWithClass<Gtk::Button>(*window_, "vr-appearance"), button);
    pillsShowSessionColours("harbor");

    // Phosphor keeps the toolkit's dark variant in both modes: only the
    // skin's own colours change.
    activate("phosphor", true);
    // Switching Phosphor from dark to light changes only the skin's own colours, and the card's
    // draw count must still equal the saved value.
    activate("phosphor", false);
    EXPECT_EQ(card->partsDrawn(), cardParts);
    dotShowsStatusColour("phosphor light");
}

// The MCP page in every built-in skin and mode: its titles, a card's name and
// the paste box's example, and twenty pasted lines, read against what lies
// beneath them.
TEST_F(SkinWindow, TheMCPPageReadsInEverySkinAndMode) {
    // Uses the same one-server config as the previous test, so the page has a card named alpha.
    test::writeFile(home_.file(".claude.json"),
                    R"({"mcpServers": {"alpha": {"command": "npx", "args": ["-y", "a"]}}})");
    auto& manager = window_->shell().sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    manager.addTab(TabKind::mcpConfig(), *session);
    auto& registry = window_->shell().mcpRegistry();
    registry.loadFromClaudeConfig();
    MCPConfigView* page = nullptr;
    // Allows up to 200 drains of at least 60 ms each, about 12 seconds, for the page and its card
    // to appear.
    for (int i = 0; i < 200 && !(page && page->card("alpha")); ++i) {
        drain();
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<MCPConfigView*>(&w); p && p->get_mapped())
                page = p;
        });
    }
    ASSERT_TRUE(page && page->card("alpha"));

    eachSkinAndMode([&](const std::optional<std::string>&, bool, const std::string& where) {
        // Clearing the editor brings back the example placeholder that is measured below.
        auto& editor = page->addSection().editor();
        editor.setText({});
        drain();
        auto* title = labelWithText(*page, "MCP Servers");
        auto* section = labelWithText(*page, "Global Servers");
        auto* name = labelWithText(*page->card("alpha"), "alpha");
        auto* add = labelWithText(*page, "Add Server");
        ASSERT_TRUE(title && section && name && add) << where;
        {
            const test::Screenshot shot(*window_);
            expectInk(shot, *title, VR::text0(), where + ", page title");
            expectInk(shot, *section, VR::text0(), where + ", section title");
            expectInk(shot, *name, VR::text0(), where + ", card name");
            expectInk(shot, *add, VR::text0(), where + ", add section title");
            // The example is drawn inside the box, all of it.
            const auto box = shot.marksOf(editor);
            EXPECT_GT(contrastRatio(box.ink, box.background), 2.5)
                << where << ": the example hardly shows on " << hex(box.background);
            graphene_rect_t frame, example;
            ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(editor.gobj()),
                                                  GTK_WIDGET(window_->gobj()), &frame));
            Gtk::Widget* placeholder = nullptr;
            test::walk(editor, [&](Gtk::Widget& w) {
                auto* l = dynamic_cast<Gtk::Label*>(&w);
                // The example is found by matching the form's placeholder text, so the check
                // follows that text if it changes.
                if (l && l->get_text().raw() == MCPPasteForm::placeholder())
                    placeholder = l;
            });
            ASSERT_TRUE(placeholder &&
                        gtk_widget_compute_bounds(placeholder->gobj(), GTK_WIDGET(window_->gobj()),
                                                  &example))
                << where;
            // The example's bottom edge must not pass the editor's bottom edge, so the example is
            // not clipped.
            EXPECT_LE(example.origin.y + example.size.height, frame.origin.y + frame.size.height)
                << where << ": the example runs past the bottom of the box";
        }
        // The removal dialog over the page.
        page->deleteConfirmation().open(registry.servers().front());
        drain();
        // A missing question records a non-fatal failure, so the paste check below still runs for
        // this skin and mode.
        if (auto* question = labelWithText(*page, "Remove alpha?")) {
            const test::Screenshot shot(*window_);
            expectInk(shot, *question, VR::text0(), where + ", removal question");
        } else {
            ADD_FAILURE() << where << ": no removal question";
        }
        // The dialog is dismissed first, so it does not cover the editor during the paste check.
        page->deleteConfirmation().dismiss();
        drain();
        // Twenty lines pasted: the box shows its text, with nothing covering it.
        std::string lines;
        // Builds twenty lines of the form "line-0": 1, each ending in a newline.
        for (int i = 0; i < 20; ++i)
            lines += "\"line-" + std::to_string(i) + "\": 1,\n";
        editor.textView().get_buffer()->set_text(lines);
        drain();
        const test::Screenshot shot(*window_);
        graphene_rect_t frame;
        ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(editor.gobj()),
                                              GTK_WIDGET(window_->gobj()), &frame));
        // Columns and rows 4 px inside the frame are skipped so the box's border is not counted as
        // ink.
        const int x0 = static_cast<int>(frame.origin.x) + 4;
        const int x1 = static_cast<int>(frame.origin.x + frame.size.width) - 4;
        const auto background = shot.marksOf(editor).background;
        // Text runs from the top of the box to its bottom: no band without
        // ink taller than the gap between two lines and a margin.
        int blank = 0, longestBlank = 0;
        for (int y = static_cast<int>(frame.origin.y) + 4;
             y < static_cast<int>(frame.origin.y + frame.size.height) - 4; ++y) {
            bool ink = false;
            for (int x = x0; x < x1 && !ink; ++x)
                ink = contrastRatio(shot.at(x, y), background) > 2;
            // blank counts consecutive rows without ink and resets on any inked row; the longest
            // run is kept.
            blank = ink ? 0 : blank + 1;
            longestBlank = std::max(longestBlank, blank);
        }
        // A gap of more than 16 px is taller than the space between two lines plus a margin.
        EXPECT_LE(longestBlank, 16)
            << where << ": a band of " << longestBlank << " px hides the pasted lines";
    });
}
