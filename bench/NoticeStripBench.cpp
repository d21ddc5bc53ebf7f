// What one more notice costs the window once others are shown: the real
// main window, in a sealed home, is told twenty different notices one after
// the other through the process-wide notices (as a store moved aside or a
// settings file set back tells them), then the twentieth again. For each it
// measures, from the post until the window is idle again: the longest
// main-loop stall (a 5 ms timer's lateness), the outside probe's longest wait
// for an answer to _NET_WM_PING, and the main thread's own CPU with what of
// it the window's frames and size took. Run at the window's widest usual
// width and at its narrowest, calm, in rounds (the strip dismissed between
// them); the median round of each is printed for the first, tenth and
// twentieth notice, the repeat, and a twenty-first told while the strip
// shows every line.
//
// Run under Xvfb (see README, "Benches").
#include "CpuMeter.h"
#include "PingProbe.h"
#include "StallMeter.h"
#include "app/MainWindow.h"
#include "base/VRLog.h"
#include "core/AppActions.h"
#include "core/SessionStore.h"
#include "core/UserNotices.h"
#include "core/config/VantorelConfig.h"
#include "core/shell/ShellLayout.h"
#include "core/skins/SkinManager.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "ui/shell/WindowNoticeBar.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// From gdk/x11/gdkx.h, which is not included: Xlib's macros break gtkmm.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

using namespace vantorel;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kNotices = 20;
constexpr int kWideWidth = 1400;
constexpr int kWindowHeight = 900;
// A notice's work is over once the loop has only idled this long.
constexpr double kQuietMs = 350;
constexpr double kNoticeLimitMs = 20000;
// The notices whose figures are printed, counted from 1; the repeat last.
constexpr std::array kPrinted = {1, 10, kNotices};

bench::StallMeter meter;
bench::CpuMeter cpu;
bench::PingProbe probe;

const int kRounds = [] {
    const char* n = std::getenv("NOTICE_ROUNDS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 3;
}();

double since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void settle(double ms) {
    const auto start = Steady::now();
    cpu.turnUntil([&] { return since(start) >= ms; }, ms + 1000);
}

unsigned long xidOf(Gtk::Widget& widget) {
    auto* native = widget.get_native();
    GdkSurface* surface = native ? gtk_native_get_surface(native->gobj()) : nullptr;
    return surface ? gdk_x11_surface_get_xid(surface) : 0;
}

// As long as the notices the app writes: a sentence around a path.
std::string noticeText(int n) {
    return "The session store \u2068~/.local/share/dev.vantorel/vantorel.store\u2069 was "
           "replaced while the app ran (change " +
           std::to_string(n) +
           "). What replaced it was moved to \u2068~/.local/share/dev.vantorel/"
           "vantorel.store.damaged-2024-05-0" +
           std::to_string(n % 10) + "\u2069. The open sessions were saved into a new store.";
}

struct Figures {
    double stall = 0, ping = 0, cpu = 0, frames = 0, turn = 0;
    bool finished = true;
};

// One notice posted, measured until the strip holds it and the loop is
// quiet again.
Figures measure(WindowNoticeBar& bar, const std::string& text) {
    settle(200);
    meter.start();
    cpu.start();
    probe.start();
    UserNotices::shared().post(text);
    Figures f;
    f.finished =
        cpu.turnUntil([&] { return bar.text().find(text) != std::string::npos; }, kNoticeLimitMs) &&
        cpu.turnUntil([] { return cpu.quietMs() >= kQuietMs; }, kNoticeLimitMs);
    probe.stop();
    cpu.stop();
    meter.stop();
    f.stall = meter.longest();
    f.ping = probe.longest();
    f.cpu = cpu.action();
    f.frames = cpu.frames();
    f.turn = cpu.longestTurn();
    return f;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The notices of every round at one window width, printed as each round's
// median per notice.
void series(int width, AppActions& actions) {
    auto store = SessionStore::openInMemory();
    MainWindow window(actions, *store);
    window.set_default_size(width, kWindowHeight);
    window.present();
    cpu.turnUntil([&] { return window.get_mapped() && xidOf(window) != 0; }, 5000);
    cpu.watchFrames(window);
    probe.watch(xidOf(window));
    settle(1000);
    auto& bar = window.shell().noticeBar();

    // Per printed notice, the repeat and the one told with every line shown,
    // one figure a round.
    std::vector<std::vector<Figures>> rounds(kPrinted.size() + 2);
    for (int round = 0; round < kRounds; ++round) {
        if (bar.isShown()) {
            bar.dismissButton().activate();
            settle(300);
        }
        for (int n = 1; n <= kNotices; ++n) {
            const Figures f = measure(bar, noticeText(n));
            const auto at = std::find(kPrinted.begin(), kPrinted.end(), n);
            if (at != kPrinted.end())
                rounds[static_cast<size_t>(at - kPrinted.begin())].push_back(f);
        }
        // Taken by the window, the same text is posted anew, as a second
        // store replaced tells it again.
        rounds[kPrinted.size()].push_back(measure(bar, noticeText(kNotices)));
        // One more with every line shown, as after a click on the strip's
        // "more".
        bar.moreButton().activate();
        settle(300);
        rounds.back().push_back(measure(bar, noticeText(kNotices + 1)));
        bar.moreButton().activate();
    }

    std::printf("\nwindow %d px wide, calm, median of %d rounds (ms)\n", width, kRounds);
    std::printf("%-22s %8s %8s %8s %8s %8s\n", "notice", "stall", "ping", "cpu", "frames", "turn");
    for (size_t i = 0; i < rounds.size(); ++i) {
        const auto pick = [&](double Figures::*field) {
            std::vector<double> values;
            for (const Figures& f : rounds[i])
                values.push_back(f.*field);
            return medianOf(values);
        };
        const bool finished = std::all_of(rounds[i].begin(), rounds[i].end(),
                                          [](const Figures& f) { return f.finished; });
        const std::string name = i < kPrinted.size()    ? "notice " + std::to_string(kPrinted[i])
                                 : i == kPrinted.size() ? "notice 20 again"
                                                        : "notice 21, all shown";
        std::printf("%-22s %8.1f %8.1f %8.1f %8.1f %8.1f%s\n", name.c_str(), pick(&Figures::stall),
                    pick(&Figures::ping), pick(&Figures::cpu), pick(&Figures::frames),
                    pick(&Figures::turn), finished ? "" : "  (did not finish)");
    }
    std::fflush(stdout);
    window.close();
    settle(300);
}

} // namespace

int main(int argc, char** argv) {
    test::TempHome home;
    auto app = Gtk::Application::create("dev.vantorel.noticestripbench",
                                        Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    auto& skins = SkinManager::shared();
    skins.setApplicationSkinsDirectory(
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins");
    skins.discoverSkins();
    (void)VantorelConfig::load();
    // The acknowledgement sheet would cover the window.
    UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true);

    // Each notice is logged as it comes; only errors are kept, beside the figures.
    VRLog::setSinkForTesting([](VRLog::Level level, std::string_view message) {
        if (level == VRLog::Level::Error)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    });
    AppActions actions;
    std::printf("notice strip: one notice more, %d in a row, then the last again\n", kNotices);
    series(kWideWidth, actions);
    series(ShellLayout::kMinWindowWidth, actions);
    return 0;
}
