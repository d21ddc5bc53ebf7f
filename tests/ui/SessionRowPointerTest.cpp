// The real executable under Xvfb, the session rows driven as a person drives
// them: the pointer and keys through the X server, the outcome read back from
// the window's pixels and the X windows its menus map.
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// A window's pixels as the X server shows them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data; // B, G, R, A

    int red(int x, int y) const { return data[index(x, y) + 2]; }
    int green(int x, int y) const { return data[index(x, y) + 1]; }
    int blue(int x, int y) const { return data[index(x, y)]; }
    // How far the pixel is from grey: the sidebar's surfaces are near grey,
    // the session colours are not.
    int saturation(int x, int y) const {
        const int r = red(x, y), g = green(x, y), b = blue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b});
    }

  private:
    size_t index(int x, int y) const { return (static_cast<size_t>(y) * width + x) * 4; }
};

Pixels grab(const std::string& windowID, const std::string& file) {
    Pixels out;
    fs::remove(file);
    test::capture("import -window " + windowID + " " + test::shellWord(file) + " 2>/dev/null");
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_filename(file.c_str(), &error);
    if (!texture) {
        g_clear_error(&error);
        return out;
    }
    out.width = gdk_texture_get_width(texture);
    out.height = gdk_texture_get_height(texture);
    out.data.resize(static_cast<size_t>(out.width) * out.height * 4);
    gdk_texture_download(texture, out.data.data(), static_cast<size_t>(out.width) * 4);
    g_object_unref(texture);
    return out;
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
    const auto most = std::max_element(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
        return a.vividness < b.vividness;
    });
    // Faint bars are a third as vivid as the active one.
    for (const auto& card : cards)
        if (&card != &*most && card.vividness * 3 / 2 > most->vividness)
            return -1;
    return static_cast<int>(most - cards.begin());
}

std::string describe(const std::vector<Card>& cards) {
    std::string out = std::to_string(cards.size()) + " cards, active " +
                      std::to_string(activeCard(cards)) + ":";
    for (const auto& card : cards)
        out += " " + std::to_string(card.top) + "-" + std::to_string(card.bottom) + " vivid " +
               std::to_string(card.vividness);
    return out;
}

// The middle of the bounding box of the clearly blue pixels: the sheet's
// Accept button, the only blue on it.
bool blueMiddle(const Pixels& shot, int& x, int& y) {
    int left = shot.width, right = -1, top = shot.height, bottom = -1;
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
            if (shot.blue(px, py) > 100 && shot.blue(px, py) > shot.red(px, py) + 60) {
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    if (right < 0)
        return false;
    x = (left + right) / 2;
    y = (top + bottom) / 2;
    return true;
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

// The middle of a mapped X window, in its own coordinates.
std::pair<int, int> middleOf(const std::string& windowID) {
    const std::string info = test::capture("xwininfo -id " + windowID + " 2>/dev/null");
    const auto number = [&](const std::string& key) {
        const auto at = info.find(key);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + key.size());
    };
    return {number("Width:") / 2, number("Height:") / 2};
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

void xdo(const std::string& arguments) {
    test::capture("xdotool " + arguments + " 2>&1");
}

void pointAt(const std::string& windowID, int x, int y) {
    xdo("mousemove --window " + windowID + " " + std::to_string(x) + " " + std::to_string(y));
}

} // namespace

// A menu opened by the pointer on the window's first start, left with
// Escape while the pointer rests on it, then two new sessions by key: a
// click moved straight onto the second session selects it and its
// right-click opens its menu. A closed menu that kept the pointer left every
// click in the window dead until the pointer went out and back.
struct MenuCase {
    const char* menu;
    // Where in the window the click that opens it goes, and which button.
    std::function<bool(const Pixels& shot, const std::vector<Card>& cards, int& x, int& y)> at;
    int button;
    // Moved onto the open menu's middle, as a person reading it: a menu
    // that opens under the pointer needs no move.
    bool pointOntoMenu;
};

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.menu;
}

class SessionRowPointer : public ::testing::TestWithParam<MenuCase> {};

TEST_P(SessionRowPointer, RowsAnswerThePointerAfterAMenuAndTwoNewSessions) {
    const std::string home = test::makeTempDir("vantorel-ui-rows");
    const std::string log = home + "/stderr.log";
    const std::string shot = home + "/shot.png";
    test::AppProcess app(VANTOREL_EXECUTABLE, home, {}, log);

    ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Alpha Software"); }));
    const std::string sheet = test::windowTitled("Alpha Software");
    // Without a window manager nothing keeps the sheet above its window.
    xdo("windowraise " + sheet);
    int ax = 0, ay = 0;
    ASSERT_TRUE(test::waitFor([&] { return blueMiddle(grab(sheet, shot), ax, ay); }))
        << "no Accept button drawn";
    pointAt(sheet, ax, ay);
    xdo("click 1");
    ASSERT_TRUE(test::waitFor([] { return !test::hasWindow("Alpha Software"); }))
        << "the click on Accept did not close the sheet";

    const std::string window = test::windowTitled("Vantorel");
    ASSERT_FALSE(window.empty());
    std::vector<Card> cards;
    ASSERT_TRUE(test::waitFor([&] { return (cards = cardsIn(grab(window, shot))).size() == 1; }))
        << "the first session's card is not drawn";

    const MenuCase& menu = GetParam();
    int mx = 0, my = 0;
    ASSERT_TRUE(test::waitFor([&] { return menu.at(grab(window, shot), cards, mx, my); }))
        << "nothing to open the menu with is drawn";
    const auto before = popupWindows();
    pointAt(window, mx, my);
    xdo("click " + std::to_string(menu.button));
    std::set<std::string> menus;
    const auto newMenus = [&] {
        menus.clear();
        for (const auto& id : popupWindows())
            if (!before.count(id))
                menus.insert(id);
        return !menus.empty();
    };
    ASSERT_TRUE(test::waitFor(newMenus)) << "no menu opened";
    if (menu.pointOntoMenu) {
        const auto [x, y] = middleOf(*menus.begin());
        pointAt(*menus.begin(), x, y);
    }
    // Escape goes to whatever has the keyboard, as a person presses it.
    xdo("key Escape");
    ASSERT_TRUE(test::waitFor([&] { return !newMenus(); })) << "Escape left the menu open";

    // Without a window manager no one hands the focus back when the sheet
    // goes; with one, it is already there.
    const std::string focused = test::capture("xdotool getwindowfocus");
    if (focused.find(std::to_string(std::stoul(window, nullptr, 16))) == std::string::npos) {
        ASSERT_TRUE(test::focusWindow(window)) << "the window lost the keyboard";
    }
    for (size_t count : {2, 3}) {
        xdo("key --clearmodifiers ctrl+shift+t");
        ASSERT_TRUE(test::waitFor([&] {
            cards = cardsIn(grab(window, shot));
            return cards.size() == count && activeCard(cards) == static_cast<int>(count) - 1;
        })) << "the new session is not drawn active; drawn: " << describe(cards);
    }

    // Straight onto the second card: no leave and enter of the sidebar first.
    pointAt(window, cards[1].x + 60, cards[1].middle());
    xdo("click 1");
    std::vector<Card> now;
    EXPECT_TRUE(test::waitFor(
        [&] {
            now = cardsIn(grab(window, shot));
            return now.size() == 3 && activeCard(now) == 1;
        },
        std::chrono::seconds(20)))
        << "the click on the second session did not select it; drawn: " << describe(now);

    const auto beforeSecond = popupWindows();
    xdo("click 3");
    std::set<std::string> second;
    EXPECT_TRUE(test::waitFor(
        [&] {
            second.clear();
            for (const auto& id : popupWindows())
                if (!beforeSecond.count(id))
                    second.insert(id);
            return !second.empty();
        },
        std::chrono::seconds(20)))
        << "the right-click on the second session opened no menu";
    xdo("key Escape");

    EXPECT_TRUE(app.running());
    app.stop();
    const std::string errors = test::readFile(log);
    EXPECT_EQ(errors.find("-CRITICAL"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("-WARNING"), std::string::npos) << errors;
    test::removeTree(home);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, SessionRowPointer,
    ::testing::Values(
        MenuCase{"session",
                 [](const Pixels&, const std::vector<Card>& cards, int& x, int& y) {
                     x = cards[0].x + 60, y = cards[0].middle();
                     return true;
                 },
                 3, false},
        // The terminal fills the window right of the sidebar and below the tabs.
        MenuCase{"terminal",
                 [](const Pixels& shot, const std::vector<Card>&, int& x, int& y) {
                     x = shot.width * 2 / 3, y = shot.height * 2 / 3;
                     return true;
                 },
                 3, false},
        MenuCase{"terminal_pointed",
                 [](const Pixels& shot, const std::vector<Card>&, int& x, int& y) {
                     x = shot.width * 2 / 3, y = shot.height * 2 / 3;
                     return true;
                 },
                 3, true},
        MenuCase{"add",
                 [](const Pixels& shot, const std::vector<Card>&, int& x, int& y) {
                     return addButtonMiddle(shot, x, y);
                 },
                 1, true}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.menu); });
