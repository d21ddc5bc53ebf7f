// The pulse of a status dot: as drawn, a continuous swing of size and
// opacity that settles at rest when it stops; paced redraws of the dot alone
// while it is on screen; while it is hidden, its window is hidden or the
// desktop minimises that window, the pulse timer does not run at all.
#include "ui/status/IndicatorDot.h"

#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/StatusMarkStyle.h"
#include "core/VR.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/TabTranscriptFinder.h"
#include "support/PointerDriver.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/claude/CompactClaudeStatus.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// Runs the main loop for a while, as the application would while idle.
void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
    }
}

// Pulse frames a span holds at most, with one for its start.
long framesIn(std::chrono::milliseconds span) {
    return span.count() * PulseClock::kFramesPerSecond / 1000 + 1;
}

// A dot as the window shows it: the opacity at its centre, and its
// diameter from the area it covers, where each pixel counts by the share of
// it the circle covers (the edge is smoothed, and the circle need not sit on
// whole pixels).
struct Drawn {
    double diameter = 0;
    double opacity = 0;
};

// The share of the circle's full cover in each pixel of the dot's
// allocation, as the dot is drawn now, from `shares`; then its look from
// them. `halo` is the most a glow around the circle covers just outside it,
// as a share of the circle's own cover (none without a glow): a pixel
// counts for the circle only beyond it.
Drawn lookFrom(int width, int height, int cx, int cy,
               const std::function<double(int x, int y)>& shares, double halo) {
    Drawn d;
    d.opacity = shares(cx, cy);
    if (d.opacity < 0.05)
        return d; // no dot there
    double area = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double share = (shares(x, y) - halo * d.opacity) / (d.opacity * (1 - halo));
            area += std::clamp(share, 0.0, 1.0);
        }
    d.diameter = 2 * std::sqrt(area / M_PI);
    if (std::getenv("DOT_DEBUG")) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                std::printf("%4.2f ", shares(x, y));
            std::printf("\n");
        }
        std::printf("diameter %g opacity %g\n", d.diameter, d.opacity);
    }
    return d;
}

// The dot as its window shows it, over the window's background: `fill` is
// the dot's colour.
Drawn drawnDot(Gtk::Window& window, IndicatorDot& dot, const RGBA& fill) {
    const test::Screenshot shot(window);
    graphene_rect_t b;
    EXPECT_TRUE(gtk_widget_compute_bounds(dot.gobj(), GTK_WIDGET(window.gobj()), &b));
    const int x0 = static_cast<int>(std::lround(b.origin.x));
    const int y0 = static_cast<int>(std::lround(b.origin.y));
    const int cx = static_cast<int>(std::floor(b.size.width / 2));
    const int cy = static_cast<int>(std::floor(b.size.height / 2));
    // The allocation's edge beside the centre lies beyond the largest circle.
    const RGBA bg = shot.at(x0, y0 + cy);
    // The channel that tells the dot from the background best.
    const double dr = fill.red - bg.red, dg = fill.green - bg.green, db = fill.blue - bg.blue;
    const auto share = [&](int x, int y) {
        const RGBA px = shot.at(x0 + x, y0 + y);
        if (std::abs(dr) >= std::abs(dg) && std::abs(dr) >= std::abs(db))
            return (px.red - bg.red) / dr;
        if (std::abs(dg) >= std::abs(db))
            return (px.green - bg.green) / dg;
        return (px.blue - bg.blue) / db;
    };
    return lookFrom(static_cast<int>(b.size.width), static_cast<int>(b.size.height), cx, cy, share,
                    0);
}

// The dot alone as its window's renderer draws it now, whatever lies
// behind it: each pixel's cover is its alpha. `fillAlpha` is the fill's.
Drawn drawnAlone(IndicatorDot& dot, double fillAlpha, double halo) {
    GtkWidget* w = GTK_WIDGET(dot.gobj());
    const int width = gtk_widget_get_width(w), height = gtk_widget_get_height(w);
    GdkPaintable* paintable = gtk_widget_paintable_new(w);
    GskRenderNode* node = nullptr;
    // Between a redraw asked for and the frame that makes it, the widget
    // has nothing to show: the frame comes first.
    for (int tries = 0; !node && tries < 10; ++tries) {
        if (tries)
            runFor(10ms);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, width, height);
        node = gtk_snapshot_free_to_node(snapshot);
    }
    EXPECT_NE(node, nullptr) << "the dot draws nothing";
    if (!node) {
        g_object_unref(paintable);
        return {};
    }
    const graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(
        gtk_native_get_renderer(gtk_widget_get_native(w)), node, &viewport);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), static_cast<size_t>(width) * 4);
    g_object_unref(texture);
    gsk_render_node_unref(node);
    g_object_unref(paintable);
    // Native-endian ARGB: alpha is the fourth byte.
    const auto share = [&](int x, int y) {
        return pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] / 255.0 / fillAlpha;
    };
    return lookFrom(width, height, width / 2, height / 2, share, halo);
}

// The pulse's range in pixels for an 8-pixel dot.
constexpr double kRest = 8;
constexpr double kGrown = kRest * StatusMarkStyle::kPulseScale;

struct Scene {
    Gtk::Window window;
    Gtk::Box* box = nullptr;
    IndicatorDot* dot = nullptr;
    std::string xid;
};

// Ways a pulsing dot leaves the screen and comes back, as they happen.
// A red dot alone in a window on screen, pulsing.
struct PulsingDot {
    Gtk::Window window;
    IndicatorDot* dot = Gtk::make_managed<IndicatorDot>(kRest);

    PulsingDot() {
        dot->setFill({0.85, 0.1, 0.1, 1});
        window.set_child(*dot);
        window.present();
    }
    ~PulsingDot() { window.destroy(); }
};

struct Hiding {
    const char* what;
    std::function<void(Scene&)> hide;
    std::function<void(Scene&)> show;
};

} // namespace

TEST(IndicatorDot, PulseRedrawsAtItsOwnPaceOnlyWhileOnScreen) {
    test::initGtk();
    const Hiding hidings[] = {
        {"window hidden", [](Scene& s) { s.window.set_visible(false); },
         [](Scene& s) { s.window.present(); }},
        // Minimised: a window manager marks the window hidden and unmaps
        // it; with none, the X window is unmapped behind the application's
        // back, as the desktop would.
        {"window minimised by the desktop",
         [](Scene& s) { ASSERT_TRUE(test::minimiseByTheDesktop(s.xid)); },
         [](Scene& s) { ASSERT_TRUE(test::restoreByTheDesktop(s.xid)); }},
        {"dot's box hidden", [](Scene& s) { s.box->set_visible(false); },
         [](Scene& s) { s.box->set_visible(true); }},
    };
    for (const Hiding& h : hidings) {
        SCOPED_TRACE(h.what);
        Scene s;
        s.box = Gtk::make_managed<Gtk::Box>();
        s.dot = Gtk::make_managed<IndicatorDot>(8);
        s.box->append(*s.dot);
        s.window.set_child(*s.box);
        s.window.present();
        ASSERT_TRUE(test::pumpUntil([&] { return !test::xWindowOf(*s.dot).empty(); }));
        s.xid = test::xWindowOf(*s.dot);
        runFor(100ms);

        EXPECT_FALSE(PulseClock::shared().isRunning()) << "no timer before anything pulses";
        s.dot->setPulsing(true);
        EXPECT_TRUE(s.dot->isPulsing());
        EXPECT_TRUE(s.dot->isTicking());
        // Two swings: a step comes once a second, and a loaded machine may
        // hold one back.
        const auto span = 2000ms;
        runFor(span);
        const int shown = s.dot->pulseRedraws();
        EXPECT_GT(shown, 10) << "the pulse moves while the dot is on screen";
        // Paced by the pulse clock, not by the display's frame rate.
        EXPECT_LE(shown, framesIn(span) + 1);

        h.hide(s);
        ASSERT_TRUE(test::pumpUntil([&] { return !s.dot->isTicking(); }));
        EXPECT_TRUE(s.dot->isPulsing()) << "hiding does not end the pulse";
        EXPECT_FALSE(PulseClock::shared().isRunning()) << "no timer runs while hidden";
        const long wakeups = PulseClock::shared().wakeups();
        const int beforeHidden = s.dot->pulseRedraws();
        runFor(500ms);
        EXPECT_EQ(PulseClock::shared().wakeups(), wakeups) << "nothing wakes up while hidden";
        EXPECT_EQ(s.dot->pulseRedraws(), beforeHidden) << "nothing is drawn while hidden";

        h.show(s);
        ASSERT_TRUE(test::pumpUntil([&] { return s.dot->isTicking(); }));
        runFor(span);
        EXPECT_GT(s.dot->pulseRedraws(), beforeHidden) << "the pulse resumes when shown again";

        s.dot->setPulsing(false);
        // A short settling to rest, then nothing runs.
        ASSERT_TRUE(test::pumpUntil([&] { return !s.dot->isTicking(); }, 1000ms));
        EXPECT_FALSE(PulseClock::shared().isRunning());
        EXPECT_EQ(s.dot->look().scale, 1);
        EXPECT_EQ(s.dot->look().opacity, 1);
        const int stopped = s.dot->pulseRedraws();
        runFor(200ms);
        EXPECT_EQ(s.dot->pulseRedraws(), stopped);
        EXPECT_FALSE(s.dot->isPulsing());
        s.window.destroy();
    }
}

TEST(IndicatorDot, DotsThatPulseTogetherShareOneTimer) {
    test::initGtk();
    Gtk::Window window;
    auto* box = Gtk::make_managed<Gtk::Box>();
    auto* a = Gtk::make_managed<IndicatorDot>(8);
    auto* b = Gtk::make_managed<IndicatorDot>(5);
    box->append(*a);
    box->append(*b);
    window.set_child(*box);
    window.present();
    runFor(100ms);
    a->setPulsing(true);
    b->setPulsing(true);
    const long wakeups = PulseClock::shared().wakeups();
    // Longer than a swing, which holds one step.
    runFor(1500ms);
    const long woke = PulseClock::shared().wakeups() - wakeups;
    EXPECT_GT(woke, 0);
    EXPECT_LE(woke, framesIn(1500ms)) << "two dots, one timer";
    a->setPulsing(false);
    ASSERT_TRUE(test::pumpUntil([&] { return !a->isTicking(); }, 1000ms));
    EXPECT_TRUE(PulseClock::shared().isRunning()) << "the other dot still pulses";
    b->setPulsing(false);
    ASSERT_TRUE(test::pumpUntil([] { return !PulseClock::shared().isRunning(); }, 1000ms));
    window.destroy();
}

// Drawn every quarter of a second over more than a swing, the dot grows
// from 8 pixels to about 10.4 and fades to 0.7 through the sizes and
// opacities between, in step; stopped, it settles at 8 pixels, opaque.
TEST(IndicatorDot, ThePulseSwingsThroughEverySizeBetweenAndSettlesAtRest) {
    test::initGtk();
    Gtk::Window window;
    window.set_default_size(120, 80);
    auto* dot = Gtk::make_managed<IndicatorDot>(kRest);
    const RGBA red{0.85, 0.1, 0.1, 1};
    dot->setFill(red);
    window.set_child(*dot);
    window.present();
    ASSERT_TRUE(test::pumpUntil([&] { return dot->get_mapped(); }));
    runFor(100ms);
    const Drawn still = drawnDot(window, *dot, red);
    EXPECT_NEAR(still.diameter, kRest, 0.3);
    EXPECT_NEAR(still.opacity, 1, 0.02);

    dot->setPulsing(true);
    std::vector<Drawn> samples;
    const auto end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < end) {
        runFor(250ms);
        const auto model = dot->look();
        samples.push_back(drawnDot(window, *dot, red));
        const Drawn& d = samples.back();
        SCOPED_TRACE(testing::Message() << "diameter " << d.diameter << ", opacity " << d.opacity);
        EXPECT_GE(d.diameter, kRest - 0.3);
        EXPECT_LE(d.diameter, kGrown + 0.3);
        EXPECT_GE(d.opacity, StatusMarkStyle::kPulseOpacity - 0.03);
        EXPECT_LE(d.opacity, 1.02);
        // Size and opacity move together, as the dot's look says.
        EXPECT_NEAR((d.diameter - kRest) / (kGrown - kRest),
                    (1 - d.opacity) / (1 - StatusMarkStyle::kPulseOpacity), 0.15);
        EXPECT_NEAR(d.diameter, kRest * model.scale, 0.3);
    }
    ASSERT_GE(samples.size(), 6u);
    const auto [smallest, largest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const Drawn& a, const Drawn& b) { return a.diameter < b.diameter; });
    EXPECT_GT(largest->diameter, kGrown - 0.4) << "the dot grows to about 10.4 pixels";
    EXPECT_LT(smallest->diameter, kRest + 0.5) << "and back";
    const auto palest = std::min_element(samples.begin(), samples.end(),
                                         [](auto& a, auto& b) { return a.opacity < b.opacity; });
    EXPECT_LT(palest->opacity, StatusMarkStyle::kPulseOpacity + 0.05);
    const long between = std::count_if(samples.begin(), samples.end(), [](const Drawn& d) {
        return d.diameter > kRest + 0.4 && d.diameter < kGrown - 0.4;
    });
    EXPECT_GE(between, 2) << "sizes between rest and full, not two looks";

    dot->setPulsing(false);
    ASSERT_TRUE(test::pumpUntil([&] { return !dot->isTicking(); }, 1000ms));
    const Drawn rest = drawnDot(window, *dot, red);
    EXPECT_NEAR(rest.diameter, kRest, 0.3);
    EXPECT_NEAR(rest.opacity, 1, 0.02);
    EXPECT_FALSE(PulseClock::shared().isRunning());
    window.destroy();
}

// In the real window: the collapsed panel's dot swings while Claude Code
// works, and a question from it brings the dot to rest at 8 pixels, opaque.
TEST(IndicatorDot, TheCompactStatusDotSwingsWhileWorkingAndRestsAtAQuestion) {
    static auto app =
        Gtk::Application::create("dev.vantorel.test.pulse", Gio::Application::Flags::NON_UNIQUE);
    test::initGtk();
    test::TempHome home;
    AppActions actions;
    auto store = SessionStore::openInMemory();
    auto window = std::make_unique<MainWindow>(actions, *store);
    window->set_default_size(1180, 800);
    window->present();
    runFor(200ms);
    auto& shell = window->shell();
    auto& manager = shell.sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    std::filesystem::create_directories(session->workingDirectory);
    const auto claude = manager.addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    const std::string folder = ClaudeProjectLocator::projectFolder(session->workingDirectory);
    const std::string transcript =
        folder + "/" + *TabTranscriptFinder::sessionIdForTab(claude->id) + ".jsonl";
    std::filesystem::create_directories(folder);
    std::ofstream(transcript)
        << R"({"type":"user","message":{"role":"user","content":"read it"}})"
        << "\n"
        << R"({"type":"assistant","message":{"id":"m1","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","name":"Read","input":{}}],"usage":{"input_tokens":1500,"output_tokens":20}}})"
        << "\n";
    auto& monitor = shell.claudeMonitor();
    ASSERT_TRUE(test::pumpUntil([&] { return monitor.state().status.isActive(); }, 20s));

    IndicatorDot* dot = nullptr;
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            test::walk(shell, [&](Gtk::Widget& w) {
                if (dynamic_cast<CompactClaudeStatus*>(&w) && w.get_mapped())
                    test::walk(w, [&](Gtk::Widget& inner) {
                        if (auto* found = dynamic_cast<IndicatorDot*>(&inner))
                            dot = found;
                    });
            });
            return dot && dot->isTicking();
        },
        5s))
        << "the collapsed panel's dot does not pulse";
    // The glow covers at most a third of the circle's cover beside it.
    const double halo = 0.35;
    std::vector<Drawn> samples;
    for (int i = 0; i < 8; ++i) {
        runFor(250ms);
        samples.push_back(drawnAlone(*dot, VR::teal().alpha, halo));
    }
    const auto [smallest, largest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const Drawn& a, const Drawn& b) { return a.diameter < b.diameter; });
    EXPECT_GT(largest->diameter, kGrown - 0.7);
    EXPECT_LT(smallest->diameter, kRest + 0.7);
    const long between = std::count_if(samples.begin(), samples.end(), [](const Drawn& d) {
        return d.diameter > kRest + 0.4 && d.diameter < kGrown - 0.4 && d.opacity > 0.72 &&
               d.opacity < 0.98;
    });
    EXPECT_GE(between, 1) << "sizes and opacities between rest and full";

    std::ofstream(transcript, std::ios::app)
        << R"({"type":"assistant","message":{"id":"m2","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","name":"AskUserQuestion","input":{}}],"usage":{"input_tokens":1600,"output_tokens":20}}})"
        << "\n";
    ASSERT_TRUE(test::pumpUntil(
        [&] { return monitor.state().status == ClaudeSessionState::Status::waitingForInput(); },
        20s));
    ASSERT_TRUE(test::pumpUntil([&] { return !dot->isTicking(); }, 1000ms));
    const Drawn rest = drawnAlone(*dot, VR::dotIdle().alpha, 0);
    EXPECT_NEAR(rest.diameter, kRest, 0.4);
    EXPECT_NEAR(rest.opacity, 1, 0.05);
    window->destroy();
    window.reset();
    runFor(50ms);
}

// A frame of the pulse costs a frame of the whole window: the dot is redrawn
// only when it has moved by one even step, and its swing still reaches both
// ends.
TEST(IndicatorDot, ThePulseMovesInEvenStepsFromEndToEnd) {
    test::initGtk();
    PulsingDot scene;
    IndicatorDot* dot = scene.dot;
    ASSERT_TRUE(test::pumpUntil([&] { return dot->get_mapped(); }));
    dot->setPulsing(true);
    const double steps = IndicatorDot::stepsPerSwing();
    const long ticks0 = PulseClock::shared().wakeups();
    const int redraws0 = dot->pulseRedraws();
    double largest = 1, palest = 1;
    bool offStep = false;
    const auto end = std::chrono::steady_clock::now() + 2200ms;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
        const auto look = dot->look();
        const double share = (look.scale - 1) / (StatusMarkStyle::kPulseScale - 1) * steps;
        const double faded = (1 - look.opacity) / (1 - StatusMarkStyle::kPulseOpacity) * steps;
        offStep = offStep || std::abs(share - std::round(share)) > 1e-6 ||
                  std::abs(faded - std::round(faded)) > 1e-6;
        largest = std::max(largest, look.scale);
        palest = std::min(palest, look.opacity);
    }
    EXPECT_FALSE(offStep) << "every look drawn lies on a step";
    EXPECT_EQ(largest, StatusMarkStyle::kPulseScale) << "the swing reaches its full size";
    EXPECT_EQ(palest, StatusMarkStyle::kPulseOpacity) << "and its full fading";
    const int redraws = dot->pulseRedraws() - redraws0;
    EXPECT_GE(redraws, static_cast<int>(steps)) << "the swing is shown in steps, not two looks";
    EXPECT_LE(redraws, PulseClock::shared().wakeups() - ticks0);
    dot->setPulsing(false);
    ASSERT_TRUE(test::pumpUntil([&] { return !dot->isTicking(); }, 1000ms));
    EXPECT_EQ(dot->look().scale, 1);
    EXPECT_EQ(dot->look().opacity, 1);
}

// Active again while it settles (a question answered at once), the dot
// swings on from the size it has, growing, without a jump.
TEST(IndicatorDot, APulseStartedAgainWhileSettlingGoesOnFromWhereTheDotIs) {
    test::initGtk();
    PulsingDot scene;
    IndicatorDot* dot = scene.dot;
    ASSERT_TRUE(test::pumpUntil([&] { return dot->get_mapped(); }));
    dot->setPulsing(true);
    ASSERT_TRUE(test::pumpUntil([&] { return dot->look().scale > 1.2; }, 2000ms));
    dot->setPulsing(false);
    runFor(100ms);
    const double settling = dot->look().scale;
    ASSERT_TRUE(dot->isTicking()) << "still settling";
    ASSERT_GT(settling, 1.02);
    dot->setPulsing(true);
    const double picked = dot->look().scale;
    runFor(150ms);
    // One frame may pass between the two looks, nothing more.
    EXPECT_NEAR(picked, settling, 0.03);
    EXPECT_GT(dot->look().scale, settling) << "the swing grows from there";
    dot->setPulsing(false);
    ASSERT_TRUE(test::pumpUntil([] { return !PulseClock::shared().isRunning(); }, 1000ms));
}
