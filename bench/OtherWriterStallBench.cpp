// What another program rewriting config.json fifty times a second costs the
// window: the real main window opens four sessions through its New Session
// key (Ctrl+Shift+T, sent by xdotool from a helper thread as a person's key
// comes) over ten seconds, once with the file left alone and once while a
// writer thread rewrites it with whole, wrong-typed and broken versions, half
// in place and half by rename. A high-priority 5 ms timer notes how late each
// of its turns comes. Printed per run: the longest main-loop stall, the 99th
// percentile, the main thread's CPU time, the sessions opened and the
// backups made beside the file.
//
// Run under Xvfb (see README, "Benches").
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/config/VantorelConfig.h"
#include "core/skins/SkinManager.h"
#include "support/FileRewriter.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <nlohmann/json.hpp>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// From gdk/x11/gdkx.h, which is not included: Xlib's macros break gtkmm.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using json = nlohmann::json;
using namespace vantorel;
using namespace std::chrono_literals;

namespace {

constexpr auto kRun = 10s;
constexpr auto kWriteEvery = 20ms;
constexpr int kSessions = 4;
constexpr double kTickMs = 5;
constexpr double kTargetMs = 50;

double msSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The main thread's own CPU time so far, from the scheduler's count.
double mainThreadCpuMs() {
    std::ifstream in("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
}

struct Lateness {
    std::vector<double> late;
    Steady::time_point last;
    static gboolean tick(gpointer data) {
        auto* self = static_cast<Lateness*>(data);
        self->late.push_back(std::max(0.0, msSince(self->last) - kTickMs));
        self->last = Steady::now();
        return G_SOURCE_CONTINUE;
    }
};

void turnFor(std::chrono::milliseconds span, const std::function<bool()>& until = {}) {
    const auto end = Steady::now() + span;
    while (Steady::now() < end && !(until && until())) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

std::string xidOf(Gtk::Widget& widget) {
    auto* native = widget.get_native();
    GdkSurface* surface = native ? gtk_native_get_surface(native->gobj()) : nullptr;
    return surface ? std::to_string(gdk_x11_surface_get_xid(surface)) : std::string();
}

// Where xdotool clicks the middle of the widget, in its window.
std::string clickAt(Gtk::Widget& widget) {
    auto* native = widget.get_native();
    auto* nativeWidget = dynamic_cast<Gtk::Widget*>(native);
    double nx = 0, ny = 0, sx = 0, sy = 0;
    if (!native || !nativeWidget ||
        !widget.translate_coordinates(*nativeWidget, widget.get_width() / 2.0,
                                      widget.get_height() / 2.0, nx, ny))
        return {};
    gtk_native_get_surface_transform(native->gobj(), &sx, &sy);
    return "xdotool mousemove --window " + xidOf(widget) + " " + std::to_string(int(nx + sx)) +
           " " + std::to_string(int(ny + sy)) + " click 1 >/dev/null 2>&1";
}

Gtk::Widget* newSessionButton(Gtk::Widget& window) {
    Gtk::Widget* found = nullptr;
    test::walk(window, [&](Gtk::Widget& w) {
        if (!found && w.has_css_class("vr-new-session") && w.get_mapped())
            found = &w;
    });
    return found;
}

std::string usersConfig(const json& fontSize) {
    json j = VantorelConfig{}.encode();
    j["defaultShell"] = "/bin/sh";
    j["terminalFontSize"] = fontSize;
    j["homeDirectory"] = "~";
    return j.dump(2);
}

int backupsBeside(const std::string& configPath) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(configPath).parent_path()))
        count += entry.path().filename().string().rfind("config.json.backup-", 0) == 0;
    return count;
}

struct Figures {
    double longest = 0, p99 = 0, cpuMs = 0;
    int sessions = 0, backups = 0, writes = 0;
};

// Ten seconds in which the new session button is clicked four times, with
// or without the writer.
Figures run(MainWindow& window, bool writer) {
    auto& manager = window.shell().sessionManager();
    const std::string path = VantorelConfig::configURL();
    const size_t sessionsBefore = manager.sessions().size();
    const int backupsBefore = backupsBeside(path);
    const std::string xid = xidOf(window);
    std::system(("xdotool windowfocus --sync " + xid + " >/dev/null 2>&1").c_str());
    turnFor(500ms);

    std::unique_ptr<test::FileRewriter> other;
    if (writer)
        other = std::make_unique<test::FileRewriter>(
            path,
            std::vector<std::string>{usersConfig(14), usersConfig("big"), usersConfig(15),
                                     "{\"defaultShell\": \"/bin/sh\", oops"},
            usersConfig(13), std::chrono::duration_cast<std::chrono::milliseconds>(kRun),
            kWriteEvery);
    Lateness meter;
    meter.last = Steady::now();
    const guint id = g_timeout_add_full(G_PRIORITY_HIGH, static_cast<guint>(kTickMs),
                                        &Lateness::tick, &meter, nullptr);
    const double cpuBefore = mainThreadCpuMs();
    const auto start = Steady::now();
    std::atomic<bool> handBusy = false;
    std::thread hand;
    for (int pressed = 0;
         msSince(start) < std::chrono::duration<double, std::milli>(kRun).count();) {
        const double due = 1000.0 + pressed * 2000.0;
        if (pressed < kSessions && msSince(start) >= due && !handBusy) {
            if (hand.joinable())
                hand.join();
            auto* button = newSessionButton(window);
            const std::string click = button ? clickAt(*button) : std::string();
            if (!click.empty()) {
                handBusy = true;
                hand = std::thread([&handBusy, click] {
                    std::system(click.c_str());
                    handBusy = false;
                });
            }
            ++pressed;
        }
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    if (hand.joinable())
        hand.join();
    if (other)
        other->join();
    // The turns until the last version is taken in count too.
    turnFor(1500ms);
    meter.late.push_back(std::max(0.0, msSince(meter.last) - kTickMs));
    g_source_remove(id);

    Figures f;
    f.cpuMs = mainThreadCpuMs() - cpuBefore;
    std::sort(meter.late.begin(), meter.late.end());
    f.longest = meter.late.back();
    f.p99 = meter.late[std::min(meter.late.size() - 1, meter.late.size() * 99 / 100)];
    f.sessions = static_cast<int>(manager.sessions().size() - sessionsBefore);
    f.backups = backupsBeside(path) - backupsBefore;
    f.writes = other ? other->writes() : 0;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // A sealed home, removed at the end.
    test::TempHome home;
    { std::ofstream(VantorelConfig::configURL()) << usersConfig(13); }

    auto app = Gtk::Application::create("dev.vantorel.configrewritebench",
                                        Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "config_rewrite_stall_bench clicks through xdotool, which is "
                             "not installed\n");
        return 1;
    }
    auto& skins = SkinManager::shared();
    skins.setApplicationSkinsDirectory(
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins");
    skins.discoverSkins();
    (void)VantorelConfig::load();

    AppActions actions;
    auto store = SessionStore::openInMemory();
    MainWindow window(actions, *store);
    window.set_default_size(1400, 900);
    window.present();
    turnFor(2000ms, [&] { return window.get_mapped() && !xidOf(window).empty(); });
    turnFor(1000ms);

    std::printf("%-22s %11s %9s %13s %9s %8s %7s\n", "config.json", "longest", "p99", "main CPU",
                "sessions", "backups", "writes");
    const auto print = [](const char* name, const Figures& f) {
        std::printf("%-22s %8.1f ms %6.1f ms %10.0f ms %9d %8d %7d\n", name, f.longest, f.p99,
                    f.cpuMs, f.sessions, f.backups, f.writes);
    };
    const Figures calm = run(window, false);
    print("left alone", calm);
    const Figures rewritten = run(window, true);
    print("rewritten 50 times/s", rewritten);
    std::printf("target for the longest stall: %.0f ms\n", kTargetMs);
    window.close();
    turnFor(500ms);
    return rewritten.longest > kTargetMs ? 2 : 0;
}
