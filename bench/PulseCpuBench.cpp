// Measures what the status animations cost: process CPU (the application,
// all its threads) and the X server's CPU per minute, and how often things
// wake up: the pulse clock, the window's painted frames and the main loop.
// Run under Xvfb with GSK_RENDERER=cairo; the X server is found by the
// display number. Two scenes:
//
//   pulse_cpu_bench          two dots pulsing in a 1400 by 900 window full
//                            of labels, the same window with the dots still
//                            (the floor), and the window minimised.
//   pulse_cpu_bench window   first the anchors: a bare GTK window of the
//                            same size whose one 8-pixel dot swings at the
//                            pulse's frame rate (the toolkit's floor), and
//                            GNOME Console (kgx) left idle. Then the real
//                            main window, in a sealed home: a session whose
//                            Claude Code tab's transcript says Done (the
//                            floor), then Working, with the info panel
//                            compact and expanded, the window minimised and
//                            hidden; then the MCP page while a server is
//                            being tested ("connecting").
//
// PULSE_SECONDS (20) sets each phase's length, PULSE_LABELS (40) the number
// of labels beside the dots: a frame's cost grows with the window's content;
// PULSE_SKIN names a skin for the main window; PULSE_FPS sets the pulse's
// frames a second (and the bare window's), for comparing rates.
// With a window manager running, minimising is the desktop's; without one
// the X window is unmapped behind the application's back, as it would be.
#include "ProcessCpu.h"
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/StatusMarkStyle.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/skins/SkinManager.h"
#include "platform/UserDefaults.h"
#include "support/LoopWakeups.h"
#include "ui/status/IndicatorDot.h"
#include "ui/status/PulseClock.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace vantorel;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace {

const auto kSpan = std::chrono::seconds(
    std::getenv("PULSE_SECONDS") ? std::atoi(std::getenv("PULSE_SECONDS")) : 20);

double selfCpuMs() {
    struct rusage r;
    ::getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The Xvfb serving $DISPLAY, or 0.
pid_t xServer() {
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const std::string wanted = std::string(display).substr(0, std::string(display).find('.'));
    DIR* proc = ::opendir("/proc");
    pid_t found = 0;
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/cmdline");
        std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> args;
        std::stringstream ss(cmdline);
        for (std::string a; std::getline(ss, a, '\0');)
            args.push_back(a);
        if (args.size() > 1 && args[0].find("Xvfb") != std::string::npos &&
            std::find(args.begin(), args.end(), wanted) != args.end())
            found = pid;
    }
    if (proc)
        ::closedir(proc);
    return found;
}

// The window whose frames are counted; the main loop runs for it. None is
// counted while this stays in its place: it is never shown.
Gtk::Widget* counted = nullptr;
Gtk::Widget& nothingShown() {
    static Gtk::Window* never = new Gtk::Window;
    return *never;
}

void runFor(std::chrono::milliseconds span) {
    test::wakeupsDuring(*counted, span);
}

bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() > end)
            return false;
        runFor(std::chrono::milliseconds(50));
    }
    return true;
}

void header(pid_t x) {
    std::printf("renderer %s, X server pid %d, %lld s a phase\n",
                std::getenv("GSK_RENDERER") ? std::getenv("GSK_RENDERER") : "(default)", x,
                static_cast<long long>(kSpan.count()));
    std::printf("%-38s %9s %9s %9s   %s\n", "", "app", "X", "both", "wake-ups a second");
    std::printf("%-38s %9s %9s %9s   %6s %6s %6s\n", "phase", "ms/min", "ms/min", "ms/min", "pulse",
                "frames", "loop");
}

// Runs the main loop for a phase and prints what it cost: the
// application's CPU (this process, or another program's when given) and
// the X server's, and the wake-ups of this process's window and loop.
double report(const std::string& what, pid_t x, pid_t other = 0) {
    const auto appCpu = [other] { return other ? bench::processCpuMs(other) : selfCpuMs(); };
    const double app0 = appCpu(), x0 = bench::processCpuMs(x);
    const long pulse0 = PulseClock::shared().wakeups();
    const auto t0 = Steady::now();
    const auto woke = test::wakeupsDuring(*counted, kSpan);
    const double seconds = std::chrono::duration<double>(Steady::now() - t0).count();
    const double perMinute = 60.0 / seconds;
    const double app = (appCpu() - app0) * perMinute,
                 server = (bench::processCpuMs(x) - x0) * perMinute;
    if (other)
        std::printf("%-38s %9.1f %9.1f %9.1f   %6s %6s %6s\n", what.c_str(), app, server,
                    app + server, "-", "-", "-");
    else
        std::printf(
            "%-38s %9.1f %9.1f %9.1f   %6.1f %6.1f %6.1f\n", what.c_str(), app, server,
            app + server, static_cast<double>(PulseClock::shared().wakeups() - pulse0) / seconds,
            static_cast<double>(woke.frames) / seconds, static_cast<double>(woke.loop) / seconds);
    std::fflush(stdout);
    return app + server;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string xWindowOf(Gtk::Window& window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
    return std::to_string(gdk_x11_surface_get_xid(surface));
}

bool windowManagerRuns() {
    return run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'");
}

// As the desktop minimises and restores a window.
void minimise(const std::string& xid) {
    if (!run(windowManagerRuns() ? "xdotool windowminimize --sync " + xid
                                 : "xdotool windowunmap --sync " + xid))
        std::printf("xdotool could not minimise the window\n");
}

void restore(const std::string& xid) {
    if (!run(windowManagerRuns() ? "xdotool windowactivate --sync " + xid
                                 : "xdotool windowmap --sync " + xid))
        std::printf("xdotool could not restore the window\n");
}

int dotsScene(pid_t x) {
    Gtk::Window window;
    window.set_default_size(1400, 900);
    auto* root = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* sidebar = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    auto* dot = Gtk::make_managed<IndicatorDot>(8);
    auto* subagent = Gtk::make_managed<IndicatorDot>(5);
    dot->setFill({0.6, 0.4, 1, 1});
    subagent->setFill({0.3, 0.9, 0.8, 1});
    sidebar->append(*dot);
    sidebar->append(*subagent);
    const int labels = std::getenv("PULSE_LABELS") ? std::atoi(std::getenv("PULSE_LABELS")) : 40;
    for (int i = 0; i < labels; ++i)
        sidebar->append(*Gtk::make_managed<Gtk::Label>("Session row " + std::to_string(i)));
    root->append(*sidebar);
    auto* text = Gtk::make_managed<Gtk::Label>();
    std::string body;
    for (int i = 0; i < 50; ++i)
        body += "A terminal line of text standing in for the window's content " +
                std::to_string(i) + "\n";
    text->set_text(body);
    text->set_hexpand(true);
    root->append(*text);
    window.set_child(*root);
    window.present();
    counted = &window;
    runFor(std::chrono::milliseconds(1500));

    report("still (the floor)", x);
    dot->setPulsing(true);
    subagent->setPulsing(true);
    report("two dots pulsing", x);
    const std::string xid = xWindowOf(window);
    minimise(xid);
    runFor(std::chrono::milliseconds(500));
    std::printf("minimised: dots on the clock %s\n", dot->isTicking() ? "yes" : "no");
    report("two dots pulsing, minimised", x);
    dot->setPulsing(false);
    subagent->setPulsing(false);
    window.destroy();
    return 0;
}

void writeFile(const std::string& path, const std::string& data, bool append = false) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << data;
}

// The turn that ends with an answer, and the one under way: a tool running.
const char* const kDoneTurn =
    R"({"type":"user","message":{"role":"user","content":"hello"}})"
    "\n"
    R"({"type":"assistant","message":{"id":"m1","role":"assistant","model":"claude-sonnet-4-5","stop_reason":"end_turn","content":[{"type":"text","text":"Hello."}],"usage":{"input_tokens":1500,"output_tokens":20}}})"
    "\n";
const char* const kWorkingTurn =
    R"({"type":"user","message":{"role":"user","content":"read the notes"}})"
    "\n"
    R"({"type":"assistant","message":{"id":"m2","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"tool_use","name":"Read","input":{"file_path":"/tmp/notes.md"}}],"usage":{"input_tokens":1600,"output_tokens":30}}})"
    "\n";
const char* const kTurnEnds =
    R"({"type":"assistant","message":{"id":"m3","role":"assistant","model":"claude-sonnet-4-5","stop_reason":"end_turn","content":[{"type":"text","text":"Done."}],"usage":{"input_tokens":1700,"output_tokens":10}}})"
    "\n";

// A home of its own, with a stand-in `claude`: in a tab it hides the
// cursor as the real one's screen does and waits; asked for its MCP list it
// answers at once, or never while the file slow-mcp exists.
std::string sealedHome() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-pulse-XXXXXX").string();
    const std::string home = ::mkdtemp(pattern.data());
    const std::pair<const char*, const char*> folders[] = {{"HOME", ""},
                                                           {"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& [name, below] : folders)
        ::setenv(name, (home + below).c_str(), 1);
    const std::string claude = home + "/.local/bin/claude";
    writeFile(claude, "#!/bin/sh\n"
                      "if [ \"$1\" = mcp ]; then\n"
                      "  [ -e \"$HOME/slow-mcp\" ] && exec sleep 3600\n"
                      "  for i in 0 1 2 3; do echo \"server-$i: npx -y s$i - \u2714 Connected\"; "
                      "done\n"
                      "  exit 0\n"
                      "fi\n"
                      "printf '\\033[?25l\\033[2J\\033[HClaude Code (stand-in)\\n'\n"
                      "exec sleep 3600\n");
    ::chmod(claude.c_str(), 0755);
    writeFile(home + "/.profile", "PATH='" + home + "/.local/bin':$PATH\n");
    nlohmann::json servers;
    for (int i = 0; i < 4; ++i)
        servers["mcpServers"]["server-" + std::to_string(i)] = {
            {"command", "npx"}, {"args", {"-y", std::string("s").append(std::to_string(i))}}};
    writeFile(home + "/.claude.json", servers.dump(2));
    return home;
}

// The toolkit's floor: a bare GTK window as large as the main window whose
// one 8-pixel dot swings as the pulse does, at the pulse's frame rate, drawn
// by a plain drawing area.
double bareWindow(pid_t x) {
    Gtk::Window window;
    window.set_default_size(1400, 900);
    Gtk::DrawingArea area;
    area.set_content_width(16);
    area.set_content_height(16);
    area.set_halign(Gtk::Align::CENTER);
    area.set_valign(Gtk::Align::CENTER);
    StatusMarkStyle::Pulse look;
    area.set_draw_func([&look](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
        cr->set_source_rgba(0.2, 0.8, 0.7, look.opacity);
        cr->arc(width / 2.0, height / 2.0, 4 * look.scale, 0, 2 * M_PI);
        cr->fill();
    });
    window.set_child(area);
    window.present();
    counted = &window;
    runFor(std::chrono::milliseconds(1500));
    const double start = PulseClock::now();
    auto timer = Glib::signal_timeout().connect(
        [&] {
            look = StatusMarkStyle::pulseAt(PulseClock::now() - start);
            area.queue_draw();
            return true;
        },
        static_cast<unsigned>(1000 / PulseClock::shared().framesPerSecond()));
    const double cost = report("bare GTK window, one dot swinging", x);
    timer.disconnect();
    counted = &nothingShown();
    window.destroy();
    runFor(std::chrono::milliseconds(300));
    return cost;
}

// The anchor: GNOME Console started in the sealed home and left idle at its
// prompt, measured from a few seconds after its start (a focused cursor
// blinks until ten seconds after the last key). Its own CPU and the X
// server's, as for the application.
// Neither it nor the bench speaks to an accessibility bus.
double consoleIdle(pid_t x, const std::string& home) {
    if (!run("command -v kgx >/dev/null 2>&1")) {
        std::printf("%-38s GNOME Console (kgx) is missing: apt-get install gnome-console\n",
                    "GNOME Console idle");
        return -1;
    }
    const std::string pidFile = home + "/kgx.pid";
    const std::string inner = "sh -c 'echo $$ > \"" + pidFile + "\"; exec kgx'";
    // A console is an application of the session bus: give it one if the
    // bench runs without.
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? "" : "dbus-run-session -- ";
    if (!run("GTK_A11Y=none " + bus + inner + " >/dev/null 2>&1 &")) {
        std::printf("GNOME Console (kgx) could not be started\n");
        return -1;
    }
    pid_t pid = 0;
    runUntil(
        [&] {
            std::ifstream in(pidFile);
            return static_cast<bool>(in >> pid) && pid > 0;
        },
        std::chrono::seconds(10));
    if (pid <= 0) {
        std::printf("GNOME Console (kgx) did not start\n");
        return -1;
    }
    // Past its start: the window shown, the shell's prompt drawn.
    runFor(std::chrono::seconds(4));
    const double cost = report("GNOME Console (kgx) idle", x, pid);
    ::kill(pid, SIGTERM);
    runFor(std::chrono::milliseconds(500));
    return cost;
}

int windowScene(pid_t x) {
    const std::string home = sealedHome();
    const std::string project = home + "/project";
    fs::create_directories(project);
    std::printf("pulse at %d frames a second\n", PulseClock::shared().framesPerSecond());
    const double bare = bareWindow(x);
    const double console = consoleIdle(x, home);
    // A returning user: the first launch's notice was read long ago.
    UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true);
    auto app =
        Gtk::Application::create("dev.vantorel.pulsebench", Gio::Application::Flags::NON_UNIQUE);
    auto& skins = SkinManager::shared();
    skins.setApplicationSkinsDirectory(std::string(VANTOREL_SOURCE_DIR) + "/resources/skins");
    skins.discoverSkins();
    if (const char* skin = std::getenv("PULSE_SKIN"))
        skins.setActiveSkinID(std::string(skin));

    AppActions actions;
    auto store = SessionStore::openInMemory();
    auto window = std::make_unique<MainWindow>(actions, *store);
    window->set_default_size(1400, 900);
    window->present();
    auto& shell = window->shell();
    auto& manager = shell.sessionManager();
    auto& monitor = shell.claudeMonitor();
    counted = window.get();
    runFor(std::chrono::milliseconds(500));

    const auto session = manager.createSession("bench", project);
    const auto tab = manager.addTab(TabKind::claudeCode(), *session);
    const std::string folder = ClaudeProjectLocator::projectFolder(project);
    const std::string transcript =
        folder + "/" + *TabTranscriptFinder::sessionIdForTab(tab->id) + ".jsonl";
    writeFile(transcript, kDoneTurn);
    const auto status = [&] { return monitor.state().status.label(); };
    if (!runUntil([&] { return monitor.state().messageCount == 2; }, std::chrono::seconds(20))) {
        std::printf("the Claude Code tab's transcript was not followed\n");
        return 1;
    }
    // Past the terminal's start and its cursor's blinking.
    runFor(std::chrono::seconds(12));
    report("Done (" + status() + "), panel compact", x);

    writeFile(transcript, kWorkingTurn, true);
    if (!runUntil([&] { return monitor.state().status.isActive(); }, std::chrono::seconds(20))) {
        std::printf("the session did not start working\n");
        return 1;
    }
    runFor(std::chrono::seconds(2));
    const double working = report("Working (" + status() + "), panel compact", x);
    shell.context().onExpandInfoPanel();
    runFor(std::chrono::seconds(2));
    report("Working, panel expanded", x);
    shell.context().onCollapseInfoPanel();
    runFor(std::chrono::seconds(2));

    const std::string xid = xWindowOf(*window);
    minimise(xid);
    runFor(std::chrono::milliseconds(500));
    report("Working, minimised", x);
    restore(xid);
    runFor(std::chrono::seconds(2));
    window->set_visible(false);
    runFor(std::chrono::milliseconds(500));
    report("Working, hidden", x);
    window->present();
    // Past the terminal's cursor blinking again, as above.
    runFor(std::chrono::seconds(12));
    report("Working, shown again", x);

    writeFile(transcript, kTurnEnds, true);
    runUntil([&] { return !monitor.state().status.isActive(); }, std::chrono::seconds(20));
    shell.context().onOpenMCPConfig();
    auto& registry = shell.mcpRegistry();
    const auto listed = [&] { return registry.servers().size() >= 4 && !registry.isRefreshing(); };
    if (!runUntil(listed, std::chrono::seconds(20))) {
        std::printf("the MCP page did not list its servers\n");
        return 1;
    }
    runFor(std::chrono::seconds(2));
    report("MCP page, all connected", x);
    writeFile(home + "/slow-mcp", "");
    const auto testing = [&] {
        registry.testConnection("server-0");
        runFor(std::chrono::seconds(1));
    };
    testing();
    report("MCP page, a server connecting", x);
    minimise(xid);
    testing();
    report("MCP connecting, minimised", x);
    restore(xid);
    window->set_visible(false);
    testing();
    report("MCP connecting, hidden", x);

    if (console > 0)
        std::printf("Working, panel compact: %.2fx GNOME Console idle, %.2fx the bare window "
                    "(app and X together)\n",
                    working / console, working / bare);
    std::printf("targets: Working at or below GNOME Console idle, app and X together; no pulse "
                "wake-up and no frame while minimised or hidden\n");
    fs::remove(home + "/slow-mcp");
    window->present();
    runFor(std::chrono::milliseconds(500));
    window.reset();
    while (g_main_context_iteration(nullptr, false)) {
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init();
    Gtk::init_gtkmm_internals();
    if (const char* fps = std::getenv("PULSE_FPS"))
        PulseClock::shared().setFramesPerSecond(std::atoi(fps));
    const pid_t x = xServer();
    header(x);
    if (argc > 1 && std::string(argv[1]) == "window")
        return windowScene(x);
    return dotsScene(x);
}
