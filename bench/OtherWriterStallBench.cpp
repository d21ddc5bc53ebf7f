// What other programs at our files cost the window: the real main window,
// over its session store in a sealed home, opens four sessions through its
// new session button (clicked by xdotool from a helper thread as a person
// clicks) over ten seconds, in four runs: with the files left alone; while
// a writer thread rewrites config.json fifty times a second with whole,
// wrong-typed and broken versions, half in place and half by rename; while
// another process holds the store's write lock for eight seconds; and while
// another process holds a store it renamed over ours, locked even against
// readers, as long. A high-priority 5 ms timer notes how late each of its
// turns comes, and a probe from an X connection of its own pings the window
// every 50 ms as a window manager does. Printed per run: the longest
// main-loop stall, the 99th percentile, the longest wait for a ping's
// answer, the main thread's CPU time, the sessions opened, how many of the
// window's sessions the store holds once the run is over and how long after
// the lock ended it held them all, and the backups made beside config.json.
//
// Run under Xvfb (see README, "Benches").
#include "PingProbe.h"
#include "ProcessCpu.h"
#include "StallMeter.h"
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/config/VantorelConfig.h"
#include "core/skins/SkinManager.h"
#include "platform/SupportPaths.h"
#include "support/FileRewriter.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>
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
constexpr auto kLockHeld = 8s;
// How long the store may take to hold every session once the lock ends.
constexpr auto kSaveLimit = 15s;
constexpr auto kWriteEvery = 20ms;
constexpr int kSessions = 4;
constexpr double kTargetMs = 50;

double msSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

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

enum class Other { none, configWriter, storeLock, lockedStoreRenamedOver };

constexpr const char* kHoldStore = "--hold-store";

// The other program: locks the store (or a new store it then renames over
// it), says "y" on its output once it holds the lock, and lets go when its
// input ends.
int holdStore(const std::string& store, bool renamedOver) {
    const std::string path = renamedOver ? store + ".incoming" : store;
    if (renamedOver)
        (void)SessionStore::openFile(path, nullptr);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const char* lock = renamedOver ? "PRAGMA journal_mode=DELETE; "
                                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                     "SELECT count(*) FROM TerminalSession"
                                   : "BEGIN EXCLUSIVE";
    const bool locked = sqlite3_exec(db, lock, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (locked && renamedOver)
        std::rename(path.c_str(), store.c_str());
    (void)!write(STDOUT_FILENO, locked ? "y" : "n", 1);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// Another process holding a lock on the session store until release(): this
// program started again, so that no copy of the window's memory is shared
// with it (a forked copy would make every page the window writes a fault).
class StoreHolder {
  public:
    StoreHolder(const std::string& store, bool renamedOver) {
        std::vector<std::string> args = {"/proc/self/exe", kHoldStore, store};
        if (renamedOver)
            args.push_back("renamed");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        GError* error = nullptr;
        int input = -1, output = -1;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                      nullptr, nullptr, &pid_, &input, &output, nullptr, &error)) {
            std::fprintf(stderr, "the other process did not start: %s\n", error->message);
            g_error_free(error);
            return;
        }
        release_ = input;
        char c = 'n';
        locked_ = read(output, &c, 1) == 1 && c == 'y';
        close(output);
    }
    ~StoreHolder() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (pid_ <= 0)
            return;
        close(release_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    GPid pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

struct Figures {
    double longest = 0, p99 = 0, ping = 0, cpuMs = 0;
    int sessions = 0, backups = 0, writes = 0;
    int stored = 0, open = 0;
    double savedAfterMs = -1; // from the end of the lock until the store held them all
};

// Ten seconds in which the new session button is clicked four times, with
// or without another program at our files.
Figures run(MainWindow& window, Other otherProgram, bench::PingProbe& ping) {
    auto& manager = window.shell().sessionManager();
    const std::string path = VantorelConfig::configURL();
    const size_t sessionsBefore = manager.sessions().size();
    const int backupsBefore = backupsBeside(path);
    const std::string xid = xidOf(window);
    std::system(("xdotool windowfocus --sync " + xid + " >/dev/null 2>&1").c_str());
    turnFor(500ms);

    const std::string storePath = SupportPaths::storePath();
    std::unique_ptr<test::FileRewriter> other;
    std::unique_ptr<StoreHolder> holder;
    if (otherProgram == Other::storeLock || otherProgram == Other::lockedStoreRenamedOver) {
        holder =
            std::make_unique<StoreHolder>(storePath, otherProgram == Other::lockedStoreRenamedOver);
        if (!holder->locked())
            std::fprintf(stderr, "the other process could not lock the store\n");
    }
    if (otherProgram == Other::configWriter)
        other = std::make_unique<test::FileRewriter>(
            path,
            std::vector<std::string>{usersConfig(14), usersConfig("big"), usersConfig(15),
                                     "{\"defaultShell\": \"/bin/sh\", oops"},
            usersConfig(13), std::chrono::duration_cast<std::chrono::milliseconds>(kRun),
            kWriteEvery);
    bench::StallMeter meter;
    meter.start();
    // From the end of the lock until the store held every session, watched
    // from a thread of its own as another program would.
    std::thread watcher;
    std::atomic<double> savedAfterMs = -1;
    const double cpuBefore = bench::threadCpuMs();
    ping.start();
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
        if (holder && !watcher.joinable() &&
            msSince(start) >= std::chrono::duration<double, std::milli>(kLockHeld).count()) {
            holder->release();
            // Every click came before the lock ended.
            const int open = static_cast<int>(manager.sessions().size());
            const auto released = Steady::now();
            watcher = std::thread([&savedAfterMs, storePath, open, released] {
                while (msSince(released) <
                       std::chrono::duration<double, std::milli>(kSaveLimit).count()) {
                    if (test::storedSessions(storePath) == open) {
                        savedAfterMs = msSince(released);
                        return;
                    }
                    std::this_thread::sleep_for(10ms);
                }
            });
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
    meter.stop();
    ping.stop();

    Figures f;
    f.cpuMs = bench::threadCpuMs() - cpuBefore;
    f.ping = ping.longest();
    f.open = static_cast<int>(manager.sessions().size());
    if (watcher.joinable()) {
        turnFor(std::chrono::duration_cast<std::chrono::milliseconds>(kSaveLimit),
                [&] { return savedAfterMs >= 0; });
        watcher.join();
        f.savedAfterMs = savedAfterMs;
    }
    f.stored = test::storedSessions(storePath);
    f.longest = meter.longest();
    f.p99 = meter.percentile99();
    f.sessions = static_cast<int>(manager.sessions().size() - sessionsBefore);
    f.backups = backupsBeside(path) - backupsBefore;
    f.writes = other ? other->writes() : 0;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == kHoldStore)
        return holdStore(argv[2], argc > 3);
    // A sealed home, removed at the end.
    test::TempHome home;
    { std::ofstream(VantorelConfig::configURL()) << usersConfig(13); }

    auto app = Gtk::Application::create("dev.vantorel.otherwriterbench",
                                        Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "other_writer_stall_bench clicks through xdotool, which is "
                             "not installed\n");
        return 1;
    }
    auto& skins = SkinManager::shared();
    skins.setApplicationSkinsDirectory(
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins");
    skins.discoverSkins();
    (void)VantorelConfig::load();

    AppActions actions;
    auto store = SessionStore::openAtStartup();
    MainWindow window(actions, *store);
    window.set_default_size(1400, 900);
    window.present();
    turnFor(2000ms, [&] { return window.get_mapped() && !xidOf(window).empty(); });
    turnFor(1000ms);
    bench::PingProbe ping;
    ping.watch(std::stoul(xidOf(window)));

    std::printf("%-34s %10s %9s %9s %11s %9s %7s %15s %8s %7s\n", "other program", "longest", "p99",
                "ping", "main CPU", "sessions", "stored", "saved after", "backups", "writes");
    int missed = 0;
    const auto runAndPrint = [&](const char* name, Other other) {
        const Figures f = run(window, other, ping);
        char saved[32] = "-";
        if (other == Other::storeLock || other == Other::lockedStoreRenamedOver)
            std::snprintf(saved, sizeof saved, f.savedAfterMs < 0 ? "never" : "%.0f ms",
                          f.savedAfterMs);
        std::printf("%-34s %7.1f ms %6.1f ms %6.1f ms %8.0f ms %9d %3d/%-3d %15s %8d %7d\n", name,
                    f.longest, f.p99, f.ping, f.cpuMs, f.sessions, f.stored, f.open, saved,
                    f.backups, f.writes);
        missed += std::max(f.longest, f.ping) > kTargetMs || f.stored != f.open;
    };
    runAndPrint("none", Other::none);
    runAndPrint("config.json rewritten 50 times/s", Other::configWriter);
    runAndPrint("store locked for 8 s", Other::storeLock);
    runAndPrint("locked store renamed over, 8 s", Other::lockedStoreRenamedOver);
    std::printf("target: the longest stall and ping within %.0f ms, every session stored\n",
                kTargetMs);
    window.close();
    turnFor(500ms);
    return missed > 0 ? 2 : 0;
}
