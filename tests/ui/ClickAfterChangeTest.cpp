// The real executable under Xvfb, driven as a person drives it: the pointer
// and keys through the X server, the outcome read back from the window's
// pixels, the X windows its menus map and the files it writes. Each case
// opens a menu (or none), lets the window change under the resting pointer
// (new sessions, a save, a status change), then clicks where a person would
// next: that click must land. Every case runs on a calm machine and with
// every core busy.
#include "core/shell/ShellLayout.h"
#include "support/AppProcess.h"
#include "support/BusyCores.h"
#include "support/DesktopDriver.h"
#include "support/TempHome.h"
#include "support/WindowPixels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

using namespace vantorel;
using test::Box;
using test::Pixels;
namespace fs = std::filesystem;

namespace {

// A person aims, then presses: long enough for the window to draw a frame.
constexpr auto kAim = std::chrono::milliseconds(300);
constexpr auto kOutcome = std::chrono::seconds(20);

void xdo(const std::string& arguments) {
    test::capture("xdotool " + arguments + " 2>&1");
}

// A right-click as a person makes it: the button stays down a moment, long
// enough for a menu opened on the press to be mapped under the pointer
// before the release.
void rightClick() {
    xdo("mousedown 3 sleep 0.15 mouseup 3");
}

void pointAt(const std::string& windowID, int x, int y) {
    xdo("mousemove --window " + windowID + " " + std::to_string(x) + " " + std::to_string(y));
}

void aim() {
    std::this_thread::sleep_for(kAim);
}

// ---- what the screen shows ----

bool teal(const Pixels& p, int x, int y) {
    return p.green(x, y) - p.red(x, y) > 45 && p.blue(x, y) - p.red(x, y) > 35 &&
           p.green(x, y) > 60;
}
bool red(const Pixels& p, int x, int y) {
    return p.red(x, y) - p.green(x, y) > 60 && p.red(x, y) > 120;
}
bool purple(const Pixels& p, int x, int y) {
    return p.blue(x, y) - p.red(x, y) > 25 && p.blue(x, y) - p.green(x, y) > 40 &&
           p.blue(x, y) > 60;
}
bool lightGrey(const Pixels& p, int x, int y) {
    return p.saturation(x, y) < 15 && std::min({p.red(x, y), p.green(x, y), p.blue(x, y)}) >= 80;
}
bool white(const Pixels& p, int x, int y) {
    return std::min({p.red(x, y), p.green(x, y), p.blue(x, y)}) >= 170;
}

// One session card as the sidebar draws it: its colour bar's vertical extent
// and how vivid the bar is (the active session's bar is drawn in full colour,
// the others faintly).
struct Card {
    int x = 0;
    int top = 0;
    int bottom = 0;
    int vividness = 0;
    int middle() const { return (top + bottom) / 2; }
};

// The session cards from top to bottom, found by their bars: the pixel
// column of the window's left third crossed by the most tall coloured runs,
// the most vivid one of those (an active card's border is a faint tint).
// Badges are short.
std::vector<Card> cardsIn(const Pixels& shot) {
    constexpr int kColoured = 30, kTallest = 25;
    std::vector<Card> best;
    int bestScore = 0;
    for (int x = 0; x < shot.width / 3; ++x) {
        std::vector<Card> cards;
        int runStart = -1, sum = 0, score = 0;
        for (int y = 0; y <= shot.height; ++y) {
            const bool coloured = y < shot.height && shot.saturation(x, y) >= kColoured;
            if (coloured) {
                if (runStart < 0)
                    runStart = y, sum = 0;
                sum += shot.saturation(x, y);
            } else if (runStart >= 0) {
                if (y - runStart >= kTallest) {
                    cards.push_back({x, runStart, y - 1, sum / (y - runStart)});
                    score = std::max(score, cards.back().vividness);
                }
                runStart = -1;
            }
        }
        score += static_cast<int>(cards.size()) * 1000;
        if (score > bestScore)
            best = std::move(cards), bestScore = score;
    }
    return best;
}

// The card drawn as the active session's, or -1.
int activeCard(const std::vector<Card>& cards) {
    if (cards.empty())
        return -1;
    const auto most =
        std::max_element(cards.begin(), cards.end(),
                         [](const Card& a, const Card& b) { return a.vividness < b.vividness; });
    // Faint bars are a third as vivid as the active one.
    for (const auto& card : cards)
        if (&card != &*most && card.vividness * 3 / 2 > most->vividness)
            return -1;
    return static_cast<int>(most - cards.begin());
}

std::string describe(const std::vector<Card>& cards) {
    std::string out =
        std::to_string(cards.size()) + " cards, active " + std::to_string(activeCard(cards)) + ":";
    for (const auto& card : cards)
        out += " " + std::to_string(card.top) + "-" + std::to_string(card.bottom) + " vivid " +
               std::to_string(card.vividness);
    return out;
}

// The tab bar's + button: the rightmost plus sign, a light cross with dark
// corners, in the band of the window below the menu bar and right of the
// sidebar (the sidebar's own + is further left).
bool addButtonMiddle(const Pixels& shot, int& x, int& y) {
    constexpr int kArm = 4, kLight = 200, kDark = 80;
    const auto light = [&](int px, int py) {
        return std::min({shot.red(px, py), shot.green(px, py), shot.blue(px, py)}) >= kLight;
    };
    const auto dark = [&](int px, int py) {
        return std::max({shot.red(px, py), shot.green(px, py), shot.blue(px, py)}) <= kDark;
    };
    bool found = false;
    for (int py = shot.height / 10; py < shot.height / 4; ++py)
        for (int px = shot.width / 4; px < shot.width - kArm; ++px)
            if (light(px, py) && light(px - kArm, py) && light(px + kArm, py) &&
                light(px, py - kArm) && light(px, py + kArm) && dark(px - kArm, py - kArm) &&
                dark(px + kArm, py - kArm) && dark(px - kArm, py + kArm) &&
                dark(px + kArm, py + kArm) && (!found || px > x))
                x = px, y = py, found = true;
    return found;
}

// The compact Claude Code column's expand button: the first symbol from the
// top of the window's right edge.
std::optional<Box> expandButton(const Pixels& shot) {
    const int column = static_cast<int>(ShellLayout::kInfoPanelCompactWidth);
    const auto found =
        test::shapes(shot, {shot.width - column + 4, 40, shot.width - 4, 160},
                     [](const Pixels& p, int x, int y) {
                         return std::max({p.red(x, y), p.green(x, y), p.blue(x, y)}) >= 70;
                     });
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// The MCP panel's rows, found by their teal source badges: the last `count`
// badge-sized teal shapes of the panel's left half above the panel's
// "Add Server" strip (the panel's last part; the figures above it have no
// badges).
std::vector<Box> mcpRows(const Pixels& shot, size_t count) {
    const int panel = static_cast<int>(ShellLayout::kInfoPanelExpandedWidth);
    const int edge = shot.width - panel + 20;
    const int bottom = shot.height - 12;
    // Up from the bottom to the strip, then to its top.
    int y = bottom;
    const auto same = [&](int ay, int by) {
        return shot.red(edge, ay) == shot.red(edge, by) &&
               shot.green(edge, ay) == shot.green(edge, by) &&
               shot.blue(edge, ay) == shot.blue(edge, by);
    };
    while (y > 0 && same(y, bottom))
        --y;
    const int stripBottom = y;
    while (y > 0 && same(y, stripBottom))
        --y;
    std::vector<Box> badges;
    for (const Box& b :
         test::shapes(shot, {shot.width - panel, 40, shot.width - panel / 2, y}, teal))
        if (b.width() >= 15 && b.width() <= 50 && b.height() >= 4 && b.height() <= 14)
            badges.push_back(b);
    if (badges.size() < count)
        return {};
    return {badges.end() - static_cast<long>(count), badges.end()};
}

// The status bar's "MCP" item: the last purple item but one ("Shortcuts" is
// the last) at the foot of the centre column.
std::optional<Box> mcpStatusItem(const Pixels& shot) {
    const auto words = test::shapes(shot,
                                    {static_cast<int>(ShellLayout::kSidebarDefaultWidth),
                                     shot.height - 34, shot.width - 4, shot.height - 4},
                                    purple, 6, 4);
    if (words.size() < 2)
        return std::nullopt;
    auto byX = words;
    std::sort(byX.begin(), byX.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    return byX[byX.size() - 2];
}

// A server card's footer on the MCP page, found from its red "Remove": the
// first card's when `first`.
struct CardFooter {
    Box remove;
    std::optional<Box> test;
    std::optional<Box> edit;
    // The status pill's word when it is teal ("connected").
    bool connected = false;
};
std::optional<CardFooter> firstCardFooter(const Pixels& shot) {
    std::optional<Box> remove;
    for (const Box& b : test::shapes(shot, {shot.width / 5, 100, -1, shot.height - 40}, red))
        if (b.width() >= 20 && b.height() <= 12 && b.height() >= 5) {
            remove = b;
            break;
        }
    if (!remove)
        return std::nullopt;
    CardFooter footer{*remove, {}, {}, false};
    const Box band{remove->left - 420, remove->top - 4, remove->left - 2, remove->bottom + 4};
    auto tealWords = test::shapes(shot, band, teal, 3, 4);
    std::sort(tealWords.begin(), tealWords.end(),
              [](const Box& a, const Box& b) { return a.left < b.left; });
    if (!tealWords.empty())
        footer.test = tealWords.back();
    // Teal left of Test: the pill says "connected".
    footer.connected = tealWords.size() >= 2;
    if (footer.test) {
        auto greys = test::shapes(shot, {footer.test->right + 2, band.top, band.right, band.bottom},
                                  lightGrey, 3, 4);
        std::sort(greys.begin(), greys.end(),
                  [](const Box& a, const Box& b) { return a.left < b.left; });
        if (!greys.empty())
            footer.edit = greys.front();
    }
    return footer;
}

// The delete confirmation's warning sign: a large red shape.
bool deleteQuestionShown(const Pixels& shot) {
    for (const Box& b : test::shapes(shot, {shot.width / 5, 80, -1, -1}, red))
        if (b.width() >= 15 && b.height() >= 15)
            return true;
    return false;
}

// The sidebar's foot, where the session count stands, as raw pixels.
std::string sessionCount(const Pixels& shot) {
    std::string out;
    const int width = static_cast<int>(ShellLayout::kSidebarDefaultWidth) - 20;
    for (int y = shot.height - 30; y < shot.height - 8; ++y)
        for (int x = 16; x < width; ++x)
            out += static_cast<char>(shot.red(x, y) ^ shot.green(x, y) ^ shot.blue(x, y));
    return out;
}

// The mapped override-redirect windows: menus and popovers.
std::set<std::string> popupWindows() {
    std::set<std::string> out;
    std::istringstream lines(test::capture("xwininfo -root -children 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string id;
        words >> id;
        if (id.rfind("0x", 0) != 0)
            continue;
        const std::string info = test::capture("xwininfo -id " + id + " 2>/dev/null");
        if (info.find("IsViewable") != std::string::npos &&
            info.find("Override Redirect State: yes") != std::string::npos)
            out.insert(id);
    }
    return out;
}

// A mapped X window's size.
std::pair<int, int> sizeOf(const std::string& windowID) {
    const std::string info = test::capture("xwininfo -id " + windowID + " 2>/dev/null");
    const auto number = [&](const std::string& key) {
        const auto at = info.find(key);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + key.size());
    };
    return {number("Width:"), number("Height:")};
}

// ---- the table ----

enum class Menu { session, terminal, terminalPointed, add, mcpRow, mcpRowDeactivate, none };
enum class Follows { newSessions, statusChange, save };
enum class Lands { sessionRow, mcpRow, cardRemove };

struct Case {
    const char* name;
    Menu menu;
    Follows follows;
    Lands lands;
    bool busy = false;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << (c.busy ? "_busy" : "_calm");
}

// The stand-in for the Claude Code tool: `claude mcp list` answers from
// list.txt in the home folder, but not while a file named hold is there.
const char* kFakeClaude = "#!/bin/sh\n"
                          "[ \"$1\" = mcp ] || exec sleep 600\n"
                          "while [ -e \"$HOME/hold\" ]; do sleep 0.05; done\n"
                          "cat \"$HOME/list.txt\"\n";
const char* kServers = R"({
  "numStartups": 3,
  "projects": {},
  "mcpServers": {
    "alpha": {"command": "npx", "args": ["-y", "a"]},
    "beta": {"command": "node", "args": ["b.js"]}
  }
})";

class ClickAfterChange : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        home_ = test::makeTempDir("vantorel-ui-clicks");
        const std::string support = home_ + "/.local/share/dev.vantorel";
        fs::create_directories(support);
        test::writeFile(support + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        test::writeFile(home_ + "/.claude.json", kServers);
        const std::string claude = home_ + "/.local/bin/claude";
        test::writeFile(claude, kFakeClaude);
        ::chmod(claude.c_str(), 0755);
        test::writeFile(home_ + "/list.txt", "alpha: npx -y a - \u2714 Connected\n"
                                             "beta: node b.js - \u2714 Connected\n");
        test::writeFile(home_ + "/hold", "");
        app_ = std::make_unique<test::AppProcess>(VANTOREL_EXECUTABLE, home_,
                                                  std::vector<std::string>{}, log());
        ASSERT_TRUE(test::waitFor([this] {
            return !(window_ = test::windowTitled("Vantorel")).empty();
        })) << "no main window appeared";
        ASSERT_TRUE(test::waitFor([this] { return cards().size() == 1; }))
            << "the first session's card is not drawn";
        // Without a window manager no one gives the window the keyboard.
        ASSERT_TRUE(test::focusWindow(window_));
    }
    void TearDown() override {
        app_.reset();
        test::removeTree(home_);
    }

    std::string log() const { return home_ + "/stderr.log"; }
    Pixels shot() const { return test::grab(window_, home_ + "/shot.png"); }
    std::vector<Card> cards() const { return cardsIn(shot()); }

    // A popup mapped from now on, and its X window.
    void expectPopup() { popupsBefore_ = popupWindows(); }
    std::string newPopup(std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::string found;
        test::waitFor(
            [&] {
                for (const auto& id : popupWindows())
                    if (!popupsBefore_.count(id))
                        return !(found = id).empty();
                return false;
            },
            limit);
        return found;
    }
    bool popupGone(const std::string& id) {
        return test::waitFor([&] { return !popupWindows().count(id); });
    }

    // Opens the menu of the case with the pointer, leaves the pointer on it,
    // and returns its X window.
    std::string openMenu(Menu menu, const std::vector<Box>& rows) {
        int x = 0, y = 0, button = 3;
        const Pixels now = shot();
        switch (menu) {
        case Menu::session:
            x = cardsIn(now)[0].x + 60, y = cardsIn(now)[0].middle();
            break;
        case Menu::terminal:
        case Menu::terminalPointed:
            // The terminal fills the window right of the sidebar and below the tabs.
            x = now.width * 2 / 3, y = now.height * 2 / 3;
            break;
        case Menu::add:
            EXPECT_TRUE(addButtonMiddle(now, x, y)) << "no + button drawn";
            button = 1;
            break;
        case Menu::mcpRow:
        case Menu::mcpRowDeactivate:
            x = rows[0].left - 20, y = rows[0].middleY();
            break;
        case Menu::none:
            return {};
        }
        expectPopup();
        pointAt(window_, x, y);
        if (button == 3)
            rightClick();
        else
            xdo("click " + std::to_string(button));
        const std::string popup = newPopup();
        EXPECT_FALSE(popup.empty()) << "no menu opened";
        // As a person reading it: onto the menu's middle, unless it opened
        // under the pointer.
        if (!popup.empty() && (menu == Menu::terminalPointed || menu == Menu::add)) {
            const auto [w, h] = sizeOf(popup);
            pointAt(popup, w / 2, h / 2);
        }
        return popup;
    }

    // The Claude Code tab from the tab bar's + menu, by keys, then the
    // information panel opened wide: the MCP panel's rows.
    std::vector<Box> openMCPPanel() {
        int x = 0, y = 0;
        EXPECT_TRUE(test::waitFor([&] { return addButtonMiddle(shot(), x, y); }));
        expectPopup();
        pointAt(window_, x, y);
        xdo("click 1");
        const std::string menu = newPopup();
        EXPECT_FALSE(menu.empty()) << "the + menu did not open";
        xdo("key Down Return");
        EXPECT_TRUE(popupGone(menu));
        std::optional<Box> expand;
        EXPECT_TRUE(test::waitFor([&] { return (expand = expandButton(shot())).has_value(); }))
            << "no compact Claude Code column";
        if (!expand)
            return {};
        pointAt(window_, expand->middleX(), expand->middleY());
        xdo("click 1");
        // Where the rows stand once the panel has finished opening.
        std::vector<Box> rows, before;
        EXPECT_TRUE(test::waitFor([&] {
            before = std::exchange(rows, mcpRows(shot(), 2));
            return rows.size() == 2 && before.size() == 2 && rows[0].top == before[0].top &&
                   rows[0].left == before[0].left && rows[1].top == before[1].top;
        })) << "the MCP panel shows no rows";
        return rows;
    }

    void keys(const std::string& names) { xdo("key --clearmodifiers " + names); }

    void expectNoToolkitComplaints() {
        app_->stop();
        const std::string errors = test::readFile(log());
        EXPECT_EQ(errors.find("-CRITICAL"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("-WARNING"), std::string::npos) << errors;
    }

    std::string home_;
    std::string window_;
    std::unique_ptr<test::AppProcess> app_;
    std::set<std::string> popupsBefore_;
};

TEST_P(ClickAfterChange, TheNextClickLands) {
    const Case& c = GetParam();
    // Started for the flow, after the window is up, and stopped with it.
    std::unique_ptr<test::BusyCores> busy;
    if (c.busy)
        busy = std::make_unique<test::BusyCores>();

    std::vector<Box> rows;
    if (c.lands == Lands::mcpRow) {
        ASSERT_FALSE((rows = openMCPPanel()).empty());
    }

    if (c.lands == Lands::cardRemove) {
        // The MCP page from the status bar; Edit, a changed argument, Save.
        std::optional<Box> item;
        ASSERT_TRUE(test::waitFor([&] { return (item = mcpStatusItem(shot())).has_value(); }));
        pointAt(window_, item->middleX(), item->middleY());
        xdo("click 1");
        std::optional<CardFooter> footer;
        ASSERT_TRUE(test::waitFor([&] {
            return (footer = firstCardFooter(shot())).has_value() && footer->edit;
        })) << "no server card drawn";
        pointAt(window_, footer->edit->middleX(), footer->edit->middleY());
        xdo("click 1");
        // Save, teal, below where Remove was; the argument's text above it.
        std::optional<Box> save, args;
        ASSERT_TRUE(test::waitFor([&] {
            const Pixels now = shot();
            const auto saves = test::shapes(now,
                                            {footer->remove.left - 10, footer->remove.top + 6,
                                             footer->remove.right + 50, footer->remove.top + 90},
                                            teal, 3, 4);
            if (saves.empty())
                return false;
            save = saves.back();
            // The fields' texts: the command's line, then the arguments' line.
            std::vector<Box> texts;
            for (const Box& b : test::shapes(
                     now, {footer->remove.left - 320, save->top - 110, save->right, save->top - 8},
                     white, 4, 2))
                if (b.height() >= 4)
                    texts.push_back(b);
            if (texts.empty())
                return false;
            const Box command = texts.front();
            args.reset();
            for (const Box& b : texts)
                if (b.top > command.bottom + 2 && b.top < command.bottom + 30 &&
                    (!args || b.right > args->right))
                    args = b;
            return args.has_value();
        })) << "the card shows no edit fields";
        pointAt(window_, args->right + 6, args->middleY());
        xdo("click 1");
        keys("End");
        xdo("type --delay 20 ' z'");
        pointAt(window_, save->middleX(), save->middleY());
        xdo("click 1");
        ASSERT_TRUE(test::waitFor([&] {
            return test::readFile(home_ + "/.claude.json").find("\"z\"") != std::string::npos;
        })) << "the edit was not saved";
        // Back from editing: Remove stands where it stood. The saved server
        // is being checked; the check's answer arrives between the press and
        // the release of a person's click.
        ASSERT_TRUE(test::waitFor([&] { return (footer = firstCardFooter(shot())).has_value(); }));
        pointAt(window_, footer->remove.middleX(), footer->remove.middleY());
        aim();
        xdo("mousedown 1");
        fs::remove(home_ + "/hold");
        EXPECT_TRUE(test::waitFor([&] {
            auto now = firstCardFooter(shot());
            return now && now->connected;
        })) << "the check's answer was not drawn";
        xdo("mouseup 1");
        EXPECT_TRUE(test::waitFor([&] { return deleteQuestionShown(shot()); }, kOutcome))
            << "the click on Remove asked nothing";
        expectNoToolkitComplaints();
        return;
    }

    const std::string menu = openMenu(c.menu, rows);
    ASSERT_FALSE(menu.empty());

    // The change arrives while the pointer rests on the open menu.
    switch (c.follows) {
    case Follows::newSessions: {
        // The menu may cover the cards; the sidebar's foot counts sessions.
        const std::string before = sessionCount(shot());
        ASSERT_TRUE(test::activateAppAction("new-session"));
        ASSERT_TRUE(test::waitFor([&] { return sessionCount(shot()) != before; }))
            << "no new session drawn";
        break;
    }
    case Follows::statusChange:
        fs::remove(home_ + "/hold");
        ASSERT_TRUE(test::waitFor([&] {
            const auto now = shot();
            return test::shapes(
                       now, {now.width - 80, rows[0].top - 4, now.width - 8, rows[0].bottom + 4},
                       teal)
                       .size() > 0;
        })) << "the servers' new status was not drawn";
        break;
    case Follows::save:
        // The menu's first item, under the pointer: Deactivate.
        {
            const auto [w, h] = sizeOf(menu);
            (void)h;
            pointAt(menu, w / 2, 20);
            aim();
            xdo("click 1");
            ASSERT_TRUE(test::waitFor([&] {
                return test::readFile(home_ + "/.claude.json").find("\"alpha\"") ==
                       std::string::npos;
            })) << "Deactivate wrote nothing";
        }
        break;
    }
    if (c.follows != Follows::save)
        keys("Escape");
    ASSERT_TRUE(popupGone(menu)) << "the menu stayed open";
    // Without a window manager no one hands the keyboard back.
    ASSERT_TRUE(test::focusWindow(window_));
    if (c.follows == Follows::newSessions) {
        // And one more by key, as a person goes on.
        keys("ctrl+shift+t");
        std::vector<Card> drawn;
        ASSERT_TRUE(test::waitFor([&] {
            drawn = cards();
            return drawn.size() == 3 && activeCard(drawn) == 2;
        })) << "the new session is not drawn active; drawn: "
            << describe(drawn);
    }

    // In one jump to where the next click goes, aim, click.
    if (c.lands == Lands::sessionRow) {
        const auto before = cards();
        pointAt(window_, before[1].x + 60, before[1].middle());
        aim();
        xdo("click 1");
        std::vector<Card> now;
        EXPECT_TRUE(test::waitFor(
            [&] {
                now = cards();
                return now.size() == 3 && activeCard(now) == 1;
            },
            kOutcome))
            << "the click on the second session did not select it; drawn: " << describe(now);
        expectPopup();
        rightClick();
        const std::string again = newPopup(kOutcome);
        EXPECT_FALSE(again.empty()) << "the right-click on the second session opened no menu";
        keys("Escape");
    } else {
        pointAt(window_, rows[1].left - 20, rows[1].middleY());
        aim();
        expectPopup();
        rightClick();
        const std::string again = newPopup(kOutcome);
        EXPECT_FALSE(again.empty()) << "the right-click on the next server opened no menu";
        keys("Escape");
    }
    expectNoToolkitComplaints();
}

const Case kCases[] = {
    {"sessionMenu_newSessions_sessionRow", Menu::session, Follows::newSessions, Lands::sessionRow},
    {"terminalMenu_newSessions_sessionRow", Menu::terminal, Follows::newSessions,
     Lands::sessionRow},
    {"terminalMenuPointed_newSessions_sessionRow", Menu::terminalPointed, Follows::newSessions,
     Lands::sessionRow},
    {"addMenu_newSessions_sessionRow", Menu::add, Follows::newSessions, Lands::sessionRow},
    {"serverMenu_statusChange_serverRow", Menu::mcpRow, Follows::statusChange, Lands::mcpRow},
    {"serverMenuDeactivate_save_serverRow", Menu::mcpRowDeactivate, Follows::save, Lands::mcpRow},
    {"noMenu_saveAndStatusChange_cardRemove", Menu::none, Follows::save, Lands::cardRemove},
};

std::vector<Case> calmAndBusy() {
    std::vector<Case> out;
    for (const Case& c : kCases)
        for (bool busy : {false, true}) {
            Case one = c;
            one.busy = busy;
            out.push_back(one);
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, ClickAfterChange, ::testing::ValuesIn(calmAndBusy()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) +
                                    (info.param.busy ? "_busy" : "_calm");
                         });

} // namespace
