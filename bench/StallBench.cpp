// Main-loop stall meter that acts as a user does. Builds the real main
// window (and, in a window beside it, the MCP panel and the skin selector on
// the same registry; that window is on screen only for the flows that act in
// it, see showSide) in a sealed home whose
// ~/.claude.json is several megabytes and holds a 3 MB argument and a 1 MB
// environment value, and whose project's .mcp.json holds 2,000 arguments of
// 2.5 KB. It then drives each flow of the responsiveness table through the
// real widgets: pointer moves, clicks and keys sent to the X server by
// xdotool from a helper thread while the main loop runs, as a person's come.
//
// Every flow runs calm, with one CPU-bound thread per core at normal
// priority (a build beside the app; see BusyMachine for where) and with two
// per core (a `make -j` on a small machine), in three rounds. While a flow
// runs, a high-priority 5 ms timer notes how late each of its turns comes:
// the main loop could serve nothing else meanwhile. Beside it, the main
// thread's own CPU time in the main loop's turns from the action's start
// until the window is idle again, and the longest single turn: the part of
// the stall that is our code, which a loaded machine only stretches. The
// idle floor is the same meters over a second with nothing to do, in each
// condition. Printed per flow and condition: the longest stall (its median
// round and the worst of all rounds) and the median CPU figures, beside the
// targets; then how many flows miss a target, judged calm and with one busy
// thread per core.
//
// Run under Xvfb with a screen wide enough for both windows (see README).
#include "CpuMeter.h"
#include "PingProbe.h"
#include "PlainCopy.h"
#include "ProcessCpu.h"
#include "StallMeter.h"
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/FileTabRules.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/skins/SkinManager.h"
#include "core/skins/SkinSelectorModel.h"
#include "support/BusyCores.h"
#include "support/WidgetTree.h"
#include "ui/mcp/MCPAddServerForm.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/settings/SkinSelectorView.h"
#include "ui/tabbar/TabPill.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// From gdk/x11/gdkx.h, which is not included: Xlib's macros break gtkmm.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using json = nlohmann::json;
using namespace vantorel;

namespace {

constexpr double kIdleFloorMs = 1000;
// Where the side window goes, right of the 1400-wide main window.
constexpr int kSideWindowX = 1420;
// The table's targets for the longest stall, and for the main thread's own
// CPU time per action: an MCP action, and a switch of what the window shows
// (skin, mode, document, tab).
constexpr double kMCPTargetMs = 50;
constexpr double kLookTargetMs = 100;
constexpr double kDocumentTargetMs = 100;
constexpr double kMCPCpuTargetMs = 20;
constexpr double kSwitchCpuTargetMs = 40;
// No one turn of the main loop may run our code longer than a frame, calm.
constexpr double kTurnCpuTargetMs = 16;
// Ordinary servers in ~/.claude.json: with the two big ones, the one each
// condition adds and the twenty pasted, a list of about sixty.
constexpr int kServers = 37;
constexpr int kPasted = 20;

// The machine's conditions, each flow measured in all three.
enum Load { kCalm, kOnePerCore, kTwoPerCore, kLoads };
constexpr std::array<const char*, kLoads> kLoadNames = {"calm", "1/core", "2/core"};

double since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

bench::StallMeter meter;
bench::CpuMeter cpu;

bench::PingProbe probe;

// STALL_PHASES=1: where a flow's main-thread time goes. The skin signals'
// first and last handlers bracket the switch itself (sheets rewritten,
// views told); each window's frame clock times the following frames'
// layout (styles and sizes) and paint (snapshot and render) phases.
class PhaseProbe {
  public:
    void watchSkins(bool first) {
        auto& skins = SkinManager::shared();
        if (first) {
            const auto begin = [this] {
                if (!inSwitch_)
                    switchStart_ = Steady::now();
                inSwitch_ = true;
            };
            skins.signalIsDarkChanged().connect(begin);
            skins.signalActiveSkinIDChanged().connect(begin);
            skins.signalCurrentSkinChanged().connect(begin);
        } else {
            skins.signalChanged().connect([this] {
                if (inSwitch_)
                    switchMs_ = std::max(switchMs_, since(switchStart_));
                inSwitch_ = false;
            });
        }
    }
    void watchFrames(Gtk::Widget& window) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(window.gobj());
        if (!clock)
            return;
        g_signal_connect(clock, "update", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                             static_cast<PhaseProbe*>(p)->mark_ = Steady::now();
                         }),
                         this);
        g_signal_connect(clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                             auto* self = static_cast<PhaseProbe*>(p);
                             self->layoutMs_ = std::max(self->layoutMs_, since(self->mark_));
                             self->mark_ = Steady::now();
                         }),
                         this);
        g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                             auto* self = static_cast<PhaseProbe*>(p);
                             self->paintMs_ = std::max(self->paintMs_, since(self->mark_));
                         }),
                         this);
    }
    void reset() { switchMs_ = layoutMs_ = paintMs_ = 0; }
    std::string summary() const {
        char text[160];
        std::snprintf(text, sizeof text, "switch %.1f, longest layout %.1f, longest paint %.1f",
                      switchMs_, layoutMs_, paintMs_);
        return text;
    }

  private:
    Steady::time_point switchStart_, mark_;
    bool inSwitch_ = false;
    double switchMs_ = 0, layoutMs_ = 0, paintMs_ = 0;
};

PhaseProbe phases;
const bool kShowPhases = std::getenv("STALL_PHASES") != nullptr;
// The whole run is made this many times (STALL_ROUNDS=n), each round a
// process of its own that starts from a fresh home: one round on a shared
// machine now and then meets a pause of the host's that no code of ours
// makes, in whichever flow it falls.
const int kRounds = [] {
    const char* n = std::getenv("STALL_ROUNDS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 3;
}();

// Runs the main loop until `done` holds (or the limit passes), then on for
// `settle` milliseconds so the work the flow queued is measured too.
bool runUntil(const std::function<bool()>& done, double limitMs = 20000, double settleMs = 300) {
    if (!cpu.turnUntil(done, limitMs))
        return false;
    const auto end = Steady::now();
    while (since(end) < settleMs) {
        cpu.turn();
        g_usleep(1000);
    }
    return true;
}

void settle(double ms) {
    runUntil([] { return true; }, 0, ms);
}

// xdotool, blocking: for setting a scene up, never while a flow is measured.
bool xdo(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool from a helper thread, so the main loop turns while the X server
// delivers the events, as it does for a person's hand.
class Hand {
  public:
    ~Hand() { join(); }
    void send(const std::string& arguments) {
        join();
        busy_ = true;
        thread_ = std::thread([this, arguments] {
            xdo(arguments);
            busy_ = false;
        });
    }
    bool idle() const { return !busy_; }
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::thread thread_;
    std::atomic<bool> busy_ = false;
};

Hand hand;

std::string xidOf(Gtk::Widget& widget) {
    auto* native = widget.get_native();
    GdkSurface* surface = native ? gtk_native_get_surface(native->gobj()) : nullptr;
    return surface ? std::to_string(gdk_x11_surface_get_xid(surface)) : std::string();
}

using test::walk;

Gtk::Widget* named(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (!found && w.get_name().raw() == name)
            found = &w;
    });
    return found;
}

template <class T> T* first(Gtk::Widget& root) {
    T* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (!found)
            found = dynamic_cast<T*>(&w);
    });
    return found;
}

// The innermost button around a label showing `text` (a menu item, a chip,
// a skin card), or the label itself when no button holds it.
Gtk::Widget* showing(Gtk::Widget& root, const std::string& text) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        auto* l = dynamic_cast<Gtk::Label*>(&w);
        if (found || !l || l->get_text().raw() != text || !l->is_drawable())
            return;
        found = l;
        for (Gtk::Widget* up = l; up && up != &root; up = up->get_parent())
            if (dynamic_cast<Gtk::Button*>(up) || GTK_IS_BUTTON(up->gobj()) ||
                G_TYPE_CHECK_INSTANCE_TYPE(up->gobj(), g_type_from_name("GtkModelButton"))) {
                found = up;
                break;
            }
    });
    return found;
}

using Finder = std::function<Gtk::Widget*()>;

// Scrolls the outermost scrolled window around the widget until the widget
// is wholly shown; true when it already was (a person's wheel, done directly).
bool inView(Gtk::Widget& widget) {
    Gtk::ScrolledWindow* outer = nullptr;
    for (Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent())
        if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(w))
            outer = scroller;
    double x = 0, y = 0;
    if (!outer || !widget.translate_coordinates(*outer, 0, 0, x, y))
        return true;
    const double height = outer->get_height();
    if (y >= 0 && y + widget.get_height() <= height)
        return true;
    // From where the widget sits in the scrolled content, which scrolling
    // does not move: the flow polls faster than frames lay the page out
    // again, and a step from the last layout's place would overshoot.
    Gtk::Widget* content = outer->get_child();
    if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content))
        content = viewport->get_child();
    double cx = 0, cy = 0;
    if (!content || !widget.translate_coordinates(*content, 0, 0, cx, cy))
        return true;
    outer->get_vadjustment()->set_value(cy - std::max(0.0, (height - widget.get_height()) / 2));
    return false;
}

// Where xdotool points at the widget's centre, in its window.
std::optional<std::string> pointerAt(Gtk::Widget& widget) {
    auto* native = widget.get_native();
    auto* nativeWidget = dynamic_cast<Gtk::Widget*>(native);
    if (!native || !nativeWidget || !widget.get_mapped() || widget.get_width() <= 0)
        return std::nullopt;
    double nx = 0, ny = 0, sx = 0, sy = 0;
    if (!widget.translate_coordinates(*nativeWidget, widget.get_width() / 2.0,
                                      widget.get_height() / 2.0, nx, ny))
        return std::nullopt;
    gtk_native_get_surface_transform(native->gobj(), &sx, &sy);
    return "mousemove --window " + xidOf(widget) + " " + std::to_string(int(nx + sx)) + " " +
           std::to_string(int(ny + sy));
}

// One thing the hand does: a pointer action on what `find` returns once it
// is shown (found afresh: views change under it), or keys where the
// keyboard is when there is nothing to find.
struct Step {
    Finder find;
    std::string action;
};

Step click(Finder find, int button = 1) {
    return {std::move(find), "click " + std::to_string(button)};
}
Step keys(const std::string& keys) {
    return {nullptr, "key --clearmodifiers " + keys};
}
// The pointer moved onto the widget, no click: what shows on hover shows.
Step hover(Finder find) {
    return {std::move(find), "sleep 0"};
}
Step typed(const std::string& text) {
    return {nullptr, "type --delay 20 '" + text + "'"};
}

// Plays the steps one after the other as the main loop turns: polled from
// the flow's loop, never blocking it.
class Script {
  public:
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
    // True once every step has been sent and delivered.
    bool poll() {
        if (!hand.idle())
            return false;
        if (next_ == steps_.size())
            return true;
        // A short pause between steps, as a hand takes: the toolkit sees the
        // pointer arrive, a menu opens, a field takes the focus.
        if (next_ > 0 && since(sent_) < kStepPauseMs)
            return false;
        const Step& step = steps_[next_];
        std::string arguments = step.action;
        if (step.find) {
            Gtk::Widget* widget = step.find();
            if (!widget || !inView(*widget))
                return false;
            const auto at = pointerAt(*widget);
            // Placed at the next frame: wait for it to hold still.
            if (!at || *at != lastAt_) {
                lastAt_ = at.value_or("");
                return false;
            }
            arguments = *at + " " + arguments;
        }
        hand.send(arguments);
        sent_ = Steady::now();
        lastAt_.clear();
        ++next_;
        return false;
    }
    bool finished() const { return next_ == steps_.size() && hand.idle(); }

  private:
    static constexpr double kStepPauseMs = 150;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::string lastAt_;
    Steady::time_point sent_;
};

struct Figures {
    double longest = 0;
    double p99 = 0;
    double cpu = 0;    // the main thread's CPU for the action
    double turn = 0;   // the longest single main-loop turn's CPU, its frame's left out
    double frames = 0; // of `cpu`, the frames'
    bool finished = true;
    double ping = 0; // the outside probe's longest wait for an answer
};

struct Row {
    std::string name;
    double target = 0; // 0: the idle floor, no target
    double cpuTarget = 0;
    // One per round, in each condition.
    std::array<std::vector<Figures>, kLoads> runs;
};

// The round whose longest stall is the median one, and the longest stall
// of all rounds; the CPU figures' medians, each on its own; whether every
// round finished.
struct Summary {
    Figures median;
    double worst = 0;
    bool finished = true;
};

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Summary summarize(std::vector<Figures> rounds) {
    Summary s;
    if (rounds.empty())
        return s;
    std::sort(rounds.begin(), rounds.end(),
              [](const Figures& a, const Figures& b) { return a.longest < b.longest; });
    s.median = rounds[rounds.size() / 2];
    s.worst = rounds.back().longest;
    std::vector<double> cpus, turns, frames, pings;
    for (const Figures& f : rounds) {
        s.finished = s.finished && f.finished;
        cpus.push_back(f.cpu);
        turns.push_back(f.turn);
        frames.push_back(f.frames);
        pings.push_back(f.ping);
    }
    s.median.cpu = medianOf(cpus);
    s.median.turn = medianOf(turns);
    s.median.frames = medianOf(frames);
    s.median.ping = medianOf(pings);
    return s;
}

std::vector<Row> rows;

Row& rowNamed(const std::string& name, double target, double cpuTarget) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == name; });
    if (row != rows.end())
        return *row;
    rows.push_back({name, target, cpuTarget, {}});
    return rows.back();
}

void note(const std::string& name, double target, double cpuTarget, Load load, const Figures& f) {
    rowNamed(name, target, cpuTarget).runs[load].push_back(f);
    std::printf("  %-7s %-58s stall %7.1f  p99 %6.1f  ping %6.1f  cpu %6.1f  frames %6.1f  turn "
                "%5.1f%s\n",
                kLoadNames[load], name.c_str(), f.longest, f.p99, f.ping, f.cpu, f.frames, f.turn,
                f.finished ? "" : "  (did not finish)");
    std::fflush(stdout);
}

// Sets the scene (unmeasured), then measures the steps and whatever they
// set off until `done` holds and `settleMs` more have passed.
constexpr double kUntilQuiet = -1;
void flow(const std::string& name, double target, double cpuTarget, Load load,
          std::vector<Step> steps, const std::function<bool()>& done, double settleMs = 300) {
    settle(300);
    Script script(std::move(steps));
    const auto begin = Steady::now();
    phases.reset();
    meter.start();
    cpu.start();
    probe.start();
    bool finished = runUntil([&] { return script.poll() && done(); }, 30000,
                             settleMs == kUntilQuiet ? 300 : settleMs);
    // A flow whose work runs on in the background (a long document laid out
    // in idle turns) is measured until that work is done, not into the next.
    if (settleMs == kUntilQuiet)
        finished = runUntil([] { return cpu.quietMs() >= 350; }, 90000, 0) && finished;
    probe.stop();
    cpu.stop();
    meter.stop();
    // STALL_TIMES=1: each flow's span on the monotonic clock, for cutting a
    // profile (perf record -k CLOCK_MONOTONIC, perf report --time A,B).
    if (kShowPhases)
        std::fprintf(stderr, "  phases of %s: %s; %d frames, longest %.1f ms cpu\n", name.c_str(),
                     phases.summary().c_str(), cpu.frameCount(), cpu.longestFrame());
    if (std::getenv("STALL_FRAMES"))
        std::fprintf(stderr, "  %s: %s\n", name.c_str(), cpu.frameLog().c_str());
    if (std::getenv("STALL_TIMES")) {
        const auto at = [](Steady::time_point t) {
            return std::chrono::duration<double>(t.time_since_epoch()).count();
        };
        std::fprintf(stderr, "span %.6f,%.6f %s\n", at(begin), at(Steady::now()), name.c_str());
        const auto [from, to] = cpu.longestTurnSpan();
        std::fprintf(stderr, "turn %.6f,%.6f %s\n", at(from), at(to), name.c_str());
    }
    hand.join();
    // STALL_FLOWS=text prints only the flows whose name holds the text;
    // the others still run, since later flows start where they end.
    const char* only = std::getenv("STALL_FLOWS");
    if (!only || name.find(only) != std::string::npos)
        note(name, target, cpuTarget, load,
             {meter.longest(), meter.percentile99(), cpu.action(), cpu.longestTurn(), cpu.frames(),
              finished, probe.longest()});
}

// A second with nothing to do: its CPU figure is the whole second's.
void idleFloor(Load load) {
    settle(300);
    meter.start();
    cpu.start();
    settle(kIdleFloorMs);
    cpu.stop();
    meter.stop();
    note("idle floor (nothing to do, cpu per second)", 0, 0, load,
         {meter.longest(), meter.percentile99(), cpu.all(), cpu.longestTurn(), cpu.frames(), true});
}
void writeFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// A home of its own: the bench never reads or writes the user's files.
std::string sealedHome() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-stall-XXXXXX").string();
    const std::string home = mkdtemp(pattern.data());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    return home;
}

// Ordinary servers (kServers), one with a 3 MB argument and a 1 MB environment
// value, and about 5 MB of the other things Claude Code keeps in its file.
void writeClaudeFiles(const std::string& home, const std::string& project) {
    json doc;
    doc["numStartups"] = 42;
    for (int i = 0; i < kServers; ++i)
        doc["mcpServers"]["server-" + std::to_string(i)] = {
            {"command", "npx"}, {"args", {"-y", "@org/server-" + std::to_string(i)}}};
    doc["mcpServers"]["big-args"] = {{"command", "node"},
                                     {"args", {"--data", std::string(3 * 1024 * 1024, 'a')}},
                                     {"env", {{"BLOB", std::string(1024 * 1024, 'e')}}}};
    for (int p = 0; p < 500; ++p) {
        json history = json::array();
        for (int h = 0; h < 10; ++h)
            history.push_back(
                {{"display", std::string(1000, 'h')}, {"pastedContents", json::object()}});
        doc["projects"]["/work/project-" + std::to_string(p)] = {{"history", history},
                                                                 {"allowedTools", json::array()}};
    }
    writeFile(home + "/.claude.json", doc.dump(2));

    json local;
    std::vector<std::string> args(2000, std::string(2560, 'p'));
    local["mcpServers"]["project-many-args"] = {{"command", "python"}, {"args", args}};
    writeFile(project + "/.mcp.json", local.dump());

    // What the stand-in for `claude mcp list` reports, after a short wait.
    std::string list;
    for (int i = 0; i < kServers; ++i)
        list += "server-" + std::to_string(i) + ": npx -y @org/server-" + std::to_string(i) +
                " - \u2714 Connected\n";
    writeFile(project + "/list.txt", list);
    const std::string claude = home + "/.local/bin/claude";
    writeFile(claude, "#!/bin/sh\nsleep 0.3\ncat ./list.txt 2>/dev/null\n");
    chmod(claude.c_str(), 0755);
}

// Every core busy, `perCore` CPU-bound threads to each, for as long as the
// object lives. By default the busy threads run in a process of their own
// session, as a build started from a terminal does: the kernel then shares
// the CPU between the two sessions' groups before it shares it between
// threads. STALL_BUSY=inprocess runs them in the bench's own process
// instead, the app's main thread competing with each of them as an equal:
// the harsher case of a desktop without per-session groups.
class BusyMachine {
  public:
    explicit BusyMachine(int perCore) {
        const char* where = std::getenv("STALL_BUSY");
        if (where && std::string(where) == "inprocess") {
            for (int i = 0; i < perCore; ++i)
                inProcess_.push_back(std::make_unique<test::BusyCores>());
            return;
        }
        const std::string count = std::to_string(perCore);
        child_ = ::fork();
        if (child_ == 0) {
            ::execl("/proc/self/exe", "stall_bench", kBusyArgument, count.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until every thread spins.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~BusyMachine() {
        if (child_ > 0) {
            ::kill(child_, SIGTERM);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    static constexpr const char* kBusyArgument = "--busy-cores";
    static const char* where() {
        const char* w = std::getenv("STALL_BUSY");
        return w && std::string(w) == "inprocess" ? "in the bench's process"
                                                  : "in a session of their own";
    }
    // The busy process: `perCore` threads on each core until it is killed.
    static int serve(const char* perCore) {
        ::setsid();
        // A bench stopped by a signal runs no destructor: the busy threads
        // must not outlive it and load the machine for everyone.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1)
            return 0;
        std::vector<std::unique_ptr<test::BusyCores>> busy;
        for (int i = 0; i < std::max(1, perCore ? std::atoi(perCore) : 1); ++i)
            busy.push_back(std::make_unique<test::BusyCores>());
        ::pause();
        return 0;
    }

  private:
    std::vector<std::unique_ptr<test::BusyCores>> inProcess_;
    pid_t child_ = -1;
};

// What a flow's median rounds miss, judged calm and with one busy thread
// per core (two per core is reported only): the longest stall, the action's
// CPU and, calm, the longest turn's CPU. Empty when it misses nothing.
std::string misses(const Row& r, const std::array<Summary, kLoads>& s) {
    if (r.target <= 0)
        return {};
    std::string missed;
    const auto add = [&](const char* what) {
        if (missed.find(what) == std::string::npos)
            missed += std::string(missed.empty() ? "" : ", ") + what;
    };
    for (const Load load : {kCalm, kOnePerCore}) {
        if (r.runs[load].empty())
            continue;
        if (!s[load].finished)
            add("unfinished");
        if (s[load].median.longest > r.target || s[load].median.ping > r.target)
            add("stall");
        if (s[load].median.cpu > r.cpuTarget)
            add("cpu");
    }
    if (!r.runs[kCalm].empty() && s[kCalm].median.turn > kTurnCpuTargetMs)
        add("turn");
    return missed;
}

// The table: each flow in each condition beside its targets and the floor,
// its longest stall in the median round and the worst round, its median
// CPU per action and, calm, per turn. Returns how many flows miss a target.
int printTable() {
    if (rows.empty())
        return 1;
    std::printf(
        "\nms; stall: longest main-loop stall, median round (worst round); cpu: the main "
        "thread's CPU\nper action (frames: of it, the toolkit's layout and paint, in frames and "
        "in the window's\nsize computed ahead of one); turn: the longest main-loop "
        "turn's CPU of our own code\n(less that toolkit work); ping: the "
        "outside probe's longest wait for the window's\nanswer to a _NET_WM_PING (median "
        "round).\nTargets: stall / cpu per action; turn %.0f calm.\n",
        kTurnCpuTargetMs);
    std::printf("%-58s %9s", "flow", "targets");
    for (const char* load : kLoadNames)
        std::printf(" | %-6s stall (worst) ping   cpu (frames) turn", load);
    std::printf("\n");
    int missed = 0;
    for (const Row& r : rows) {
        std::array<Summary, kLoads> s;
        for (int load = 0; load < kLoads; ++load)
            s[load] = summarize(r.runs[load]);
        const std::string miss = misses(r, s);
        missed += miss.empty() ? 0 : 1;
        const std::string targets =
            r.target > 0 ? std::to_string(int(r.target)) + " / " + std::to_string(int(r.cpuTarget))
                         : "-";
        std::printf("%-58s %9s", r.name.c_str(), targets.c_str());
        for (const Summary& c : s)
            std::printf(" | %12.0f (%5.0f) %4.0f %5.0f (%5.0f) %5.1f", c.median.longest, c.worst,
                        c.median.ping, c.median.cpu, c.median.frames, c.median.turn);
        std::printf("%s\n", miss.empty() ? "" : ("  MISS " + miss).c_str());
    }
    std::printf("\n%u cores; busy threads %s; %d rounds\n", std::thread::hardware_concurrency(),
                BusyMachine::where(), kRounds);
    const auto judged =
        std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.target > 0; });
    std::printf("%d of %td flows miss a target in their median round (calm and 1/core)\n", missed,
                judged);
    return missed;
}

constexpr const char* kRoundOut = "STALL_ROUND_OUT";

bool writeRound(const std::string& path) {
    std::ofstream out(path);
    for (const Row& r : rows)
        for (int load = 0; load < kLoads; ++load)
            for (const Figures& f : r.runs[load])
                out << load << '\t' << f.longest << '\t' << f.p99 << '\t' << f.cpu << '\t' << f.turn
                    << '\t' << f.frames << '\t' << f.finished << '\t' << f.ping << '\t' << r.target
                    << '\t' << r.cpuTarget << '\t' << r.name << '\n';
    return static_cast<bool>(out);
}

// Runs the whole bench kRounds times, each in a process of its own, and
// prints the table of all rounds.
int runRounds(char** argv) {
    const std::string path =
        (fs::temp_directory_path() / ("stall-round-" + std::to_string(::getpid()))).string();
    for (int round = 1; round <= kRounds; ++round) {
        std::printf("round %d of %d\n", round, kRounds);
        std::fflush(stdout);
        fs::remove(path);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv(kRoundOut, path.c_str(), 1);
            ::execv("/proc/self/exe", argv);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream in(path);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !in) {
            std::printf("round %d failed\n", round);
            return 1;
        }
        int load = 0, finished = 0;
        Figures f;
        double target = 0, cpuTarget = 0;
        std::string name;
        while (in >> load >> f.longest >> f.p99 >> f.cpu >> f.turn >> f.frames >> finished >>
                   f.ping >> target >> cpuTarget &&
               std::getline(in, name)) {
            name.erase(0, 1); // the tab before it
            f.finished = finished != 0;
            if (load >= 0 && load < kLoads)
                rowNamed(name, target, cpuTarget).runs[load].push_back(f);
        }
    }
    fs::remove(path);
    return printTable() == 0 ? 0 : 2;
}
const MCPServerEntry* listed(MCPServerRegistry& registry, const std::string& id) {
    for (const auto& e : registry.servers())
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == BusyMachine::kBusyArgument)
        return BusyMachine::serve(argc > 2 ? argv[2] : nullptr);
    if (kRounds > 1 && !std::getenv(kRoundOut))
        return runRounds(argv);
    const std::string skins =
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins";
    const std::string home = sealedHome();
    // Gone however the run ends, a flow that found no widget included.
    struct RemovedAtExit {
        std::string path;
        ~RemovedAtExit() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeHome{home};
    const std::string project = home + "/project";
    writeClaudeFiles(home, project);
    const std::string document = home + "/big.md";
    {
        std::string text;
        while (text.size() < 5 * 1024 * 1024)
            text += "## Heading\n\nSome *emphasis*, `code` and a [link](https://example.com) in a "
                    "paragraph that goes on for a while.\n\n- item one\n- item two\n\n";
        writeFile(document, text);
    }

    auto app =
        Gtk::Application::create("dev.vantorel.stallbench", Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "stall_bench acts through xdotool, which is not installed\n");
        return 1;
    }
    auto& skinManager = SkinManager::shared();
    skinManager.setApplicationSkinsDirectory(skins);
    skinManager.discoverSkins();

    if (kShowPhases)
        phases.watchSkins(true);

    AppActions actions;
    auto store = SessionStore::openInMemory();
    MainWindow window(actions, *store);
    window.set_default_size(1400, 900);
    window.present();
    auto& shell = window.shell();
    auto& manager = shell.sessionManager();
    auto& registry = shell.mcpRegistry();
    const auto quiet = [&] { return !registry.isRefreshing() && !registry.hasPendingFileWork(); };

    // The session in the project folder: the registry loads both files.
    auto session = manager.createSession("bench", project);
    runUntil([&] { return listed(registry, "project-many-args") && quiet(); });
    if (const std::string xid = xidOf(window); !xid.empty())
        probe.watch(std::stoul(xid));

    // The panel and the skin selector on the same registry and skins, in a
    // window beside the main one. The panel's Add Server opens the main
    // window's drawer, as the app wires the panel beside a Claude Code tab.
    Gtk::Window side;
    auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    MCPPanel::Callbacks panelCallbacks;
    panelCallbacks.onAddServer = shell.context().onToggleAddMCP;
    auto* panel = Gtk::make_managed<MCPPanel>(registry, std::move(panelCallbacks));
    column->append(*panel);
    column->set_size_request(420, -1);
    columns->append(*column);
    auto* selector = Gtk::make_managed<SkinSelectorView>();
    selector->set_valign(Gtk::Align::START);
    columns->append(*selector);
    // Scrolled without indicators, as the app's info panel is: sixty rows
    // outgrow the screen.
    auto* sideScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    sideScroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    sideScroller->set_child(*columns);
    side.set_child(*sideScroller);
    side.set_default_size(900, 900);
    // In the app's one window the panel stands beside a Claude Code tab and
    // the skin selector on the settings tab, never on screen with the MCP
    // page: the window beside is shown for the flows that act in it and
    // hidden for the others, which would otherwise also pay for painting it
    // in the same main-loop turn. Shown or hidden outside any measured span.
    const auto showSide = [&](bool shown) {
        if (side.get_visible() == shown)
            return;
        side.set_visible(shown);
        runUntil([&] { return panel->get_mapped() == shown && !xidOf(side).empty(); });
        // Without a window manager both windows would open at the same place.
        if (shown)
            xdo("windowmove --sync " + xidOf(side) + " " + std::to_string(kSideWindowX) + " 0");
        settle(500);
    };
    showSide(true);
    cpu.watchFrames(window);
    cpu.watchFrames(side);
    if (kShowPhases) {
        phases.watchSkins(false);
        phases.watchFrames(window);
        phases.watchFrames(side);
    }

    const auto windowFocus = [](Gtk::Widget& w) { xdo("windowfocus --sync " + xidOf(w)); };

    // The drawer's add form, opened by the panel's Add Server: it stays open
    // in the main window under every flow, as it may under the MCP page.
    const auto drawerForm = [&]() -> MCPAddServerForm* {
        auto* f = first<MCPAddServerForm>(window);
        return f && f->get_mapped() ? f : nullptr;
    };
    Script openDrawer({click([&] { return named(*panel, "mcp-add-server"); })});
    runUntil([&] { return openDrawer.poll() && drawerForm(); });
    if (!drawerForm()) {
        std::printf("the panel's Add Server did not open the drawer's form\n");
        return 1;
    }
    const auto page = [&]() -> MCPConfigView* {
        auto* p = first<MCPConfigView>(window);
        return p && p->get_mapped() ? p : nullptr;
    };
    const auto closeTabs = [&](TabKind::Case kind) {
        for (const auto& tab : manager.tabs(*session))
            if (tab.kind.kase == kind)
                manager.forceCloseTab(tab, *session, std::nullopt);
        settle(300);
    };
    // Puts text on the clipboard and the keyboard focus into a paste box.
    const auto readyToPaste = [&](MCPTextEditor& editor, const std::string& text) {
        editor.textView().get_buffer()->set_text("");
        windowFocus(editor);
        Script focus({click([&] { return &editor.textView(); })});
        runUntil([&] { return focus.poll() && editor.textView().has_focus(); }, 10000, 100);
        auto clipboard = editor.get_clipboard();
        clipboard->set_text(text);
        runUntil([&] { return clipboard->is_local(); }, 5000, 100);
    };
    const auto cardPart = [&](const std::string& card, const std::string& part) -> Finder {
        return [&page, card, part]() -> Gtk::Widget* {
            auto* p = page();
            auto* c = p ? named(*p, "mcp-card-" + card) : nullptr;
            return c ? named(*c, part) : nullptr;
        };
    };

    // A Claude Code tab, its server panel shown (the panel starts
    // collapsed), then the terminal the session began with in front again.
    const auto sessionTab = [&](TabKind::Case kind) -> std::optional<SessionTab> {
        for (const auto& tab : manager.tabs(*session))
            if (tab.kind.kase == kind)
                return tab;
        return std::nullopt;
    };
    manager.addTab(TabKind::claudeCode(), *session, false);
    settle(500);
    shell.context().onExpandInfoPanel();
    settle(500);
    const auto selectTab = [&](TabKind::Case kind) {
        if (auto tab = sessionTab(kind))
            manager.selectTab(*tab, *session);
        settle(300);
    };
    selectTab(TabKind::Case::terminal);
    // The server panel beside the Claude Code tab, in the main window.
    const auto tabPanel = [&]() -> MCPPanel* {
        auto* p = first<MCPPanel>(window);
        return p && p->get_mapped() ? p : nullptr;
    };
    const auto pill = [&](TabKind::Case kind) -> Finder {
        return [&, kind]() -> Gtk::Widget* {
            const auto tab = sessionTab(kind);
            TabPill* found = nullptr;
            walk(window, [&](Gtk::Widget& w) {
                auto* p = dynamic_cast<TabPill*>(&w);
                if (!found && p && tab && p->tabID() == tab->id && p->is_drawable())
                    found = p;
            });
            return found;
        };
    };

    // The toolkit's floor beside the flows: copies of the MCP page, of one
    // of its cards and of the whole window as the mode switch found them,
    // made of GTK's plain widgets, in a plain window of the same size over
    // the main one. Built, shown, restyled and changed as the flows change
    // ours, with no code of ours; no targets, for reading the flows against.
    std::shared_ptr<bench::PlainRecipe> pageRecipe, cardRecipe, windowRecipe;
    Gtk::Window plain;
    plain.set_default_size(1400, 900);
    auto* plainRoot = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    plainRoot->add_css_class("plain-root");
    plain.set_child(*plainRoot);
    bool plainWatched = false;
    // The change is made in a turn of the main loop, as a click's handler
    // makes ours, so that its own CPU is counted with the frames it sets off.
    const auto inTurn = [](std::function<void()> change) {
        Glib::signal_idle().connect_once(std::move(change));
    };
    const auto plainShows = [&](const std::shared_ptr<bench::PlainRecipe>& recipe) {
        while (GtkWidget* old = gtk_widget_get_first_child(GTK_WIDGET(plainRoot->gobj())))
            gtk_box_remove(GTK_BOX(plainRoot->gobj()), old);
        plainRoot->remove_css_class("plain-restyled");
        if (recipe) {
            GtkWidget* copy = bench::build(*recipe);
            gtk_widget_set_vexpand(copy, TRUE);
            gtk_box_append(GTK_BOX(plainRoot->gobj()), copy);
        }
    };
    const auto plainFloor = [&](Load load) {
        if (!pageRecipe || !cardRecipe || !windowRecipe)
            return;
        bench::installPlainStyles();
        plainShows(nullptr);
        plain.present();
        runUntil([&] { return plain.get_mapped() && !xidOf(plain).empty(); });
        xdo("windowmove --sync " + xidOf(plain) + " 0 0");
        xdo("windowraise " + xidOf(plain));
        if (!plainWatched) {
            cpu.watchFrames(plain);
            plainWatched = true;
        }
        settle(500);
        GtkWidget* root = GTK_WIDGET(plainRoot->gobj());
        const auto mapped = [root] {
            GtkWidget* copy = gtk_widget_get_first_child(root);
            return copy && gtk_widget_get_mapped(copy);
        };
        bool done = false;
        flow(
            "plain GTK: show a copy of the MCP page", 0, 0, load, {{nullptr, "sleep 0"}},
            [&] {
                if (!done)
                    inTurn([&] { plainShows(pageRecipe); });
                done = true;
                return mapped();
            },
            600);
        GtkWidget* grid = nullptr;
        if (GtkWidget* card = bench::findNamed(root, "mcp-card-server-0"))
            grid = gtk_widget_get_parent(card);
        int nextRow = 0;
        for (GtkWidget* c = grid ? gtk_widget_get_first_child(grid) : nullptr; c;
             c = gtk_widget_get_next_sibling(c)) {
            int column = 0, row = 0, width = 1, height = 1;
            gtk_grid_query_child(GTK_GRID(grid), c, &column, &row, &width, &height);
            nextRow = std::max(nextRow, row + 1);
        }
        done = false;
        flow(
            "plain GTK: add 20 cards to the copy of the page", 0, 0, load, {{nullptr, "sleep 0"}},
            [&] {
                if (!done && grid)
                    inTurn([&] {
                        for (int i = 0; i < kPasted; ++i)
                            gtk_grid_attach(GTK_GRID(grid), bench::build(*cardRecipe), i % 2,
                                            nextRow + i / 2, 1, 1);
                    });
                done = true;
                return true;
            },
            600);
        GtkWidget* card = bench::findNamed(root, "mcp-card-server-1");
        GtkWidget* shownLabel = card ? bench::firstLabel(card) : nullptr;
        done = false;
        flow(
            "plain GTK: one card's title changed on the copy", 0, 0, load, {{nullptr, "sleep 0"}},
            [&] {
                if (!done && shownLabel)
                    inTurn([&] { gtk_label_set_text(GTK_LABEL(shownLabel), "server-1, changed"); });
                done = true;
                return true;
            },
            600);
        plainShows(windowRecipe);
        settle(600);
        done = false;
        flow(
            "plain GTK: restyle a copy of the whole window", 0, 0, load, {{nullptr, "sleep 0"}},
            [&] {
                if (!done)
                    inTurn([&] { plainRoot->add_css_class("plain-restyled"); });
                done = true;
                return true;
            },
            1500);
        plainShows(nullptr);
        plain.hide();
        settle(300);
    };

    std::printf("Each flow through the real widgets, ms: the longest main-loop stall and p99, "
                "the main thread's CPU for the action and its longest turn's\n");
    for (int condition = 0; condition < kLoads; ++condition) {
        const Load load = static_cast<Load>(condition);
        // STALL_LOADS=0 runs calm only, 01 calm and one per core: for
        // profiling one condition; the table then leaves the others empty.
        if (const char* loads = std::getenv("STALL_LOADS");
            loads && !std::strchr(loads, '0' + condition))
            continue;
        const bool loaded = load != kCalm;
        std::unique_ptr<BusyMachine> busy;
        if (loaded)
            busy = std::make_unique<BusyMachine>(load == kTwoPerCore ? 2 : 1);
        idleFloor(load);
        // The drawer's form closes once servers were added from it.
        if (!drawerForm()) {
            showSide(true);
            Script reopen({click([&] { return named(*panel, "mcp-add-server"); })});
            runUntil([&] { return reopen.poll() && drawerForm(); });
        }

        // The status bar's MCP chip opens the page.
        showSide(false);
        closeTabs(TabKind::Case::mcpConfig);
        flow(
            "open the MCP page (big arguments)", kMCPTargetMs, kMCPCpuTargetMs, load,
            {click([&] { return showing(window, "MCP"); })},
            [&] { return page() && page()->card("big-args") && quiet(); }, 600);
        if (!page()) {
            std::printf("the MCP page did not open\n");
            return 1;
        }
        pageRecipe = bench::describe(GTK_WIDGET(page()->gobj()));
        if (auto* card = named(*page(), "mcp-card-server-0"))
            cardRecipe = bench::describe(card->gobj());

        bool sawTest = false;
        flow("Test All", kMCPTargetMs, kMCPCpuTargetMs, load,
             {click([&] { return page() ? named(*page(), "mcp-test-all") : nullptr; })}, [&] {
                 sawTest = sawTest || registry.isRefreshing();
                 return sawTest && quiet();
             });

        // Off from the row's menu, unmeasured; on again the same way.
        const auto rowMenuItem = [&](const std::string& text) -> Finder {
            return [&, text]() -> Gtk::Widget* {
                auto* row = named(*panel, "mcp-row-server-5");
                auto* menu = row ? first<Gtk::PopoverMenu>(*row) : nullptr;
                return menu && menu->get_mapped() ? showing(*menu, text) : nullptr;
            };
        };
        const Finder row = [&] { return named(*panel, "mcp-row-server-5"); };
        showSide(true);
        Script off({click(row, 3), click(rowMenuItem("Deactivate"))});
        runUntil([&] { return off.poll() && !listed(registry, "server-5")->isActive && quiet(); });
        flow("switch a server on again", kMCPTargetMs, kMCPCpuTargetMs, load,
             {click(row, 3), click(rowMenuItem("Re-activate"))},
             [&] { return listed(registry, "server-5")->isActive && quiet(); });

        // Pasted into the page's add section, then its add button clicked.
        showSide(false);
        const std::string added = std::string("bench-added-") + std::to_string(condition);
        readyToPaste(page()->addSection().editor(),
                     "{\"" + added + "\": {\"command\": \"npx\", \"args\": [\"-y\", \"x\"]}}");
        Script paste({keys("ctrl+v")});
        runUntil([&] {
            return paste.poll() && named(page()->addSection(), "mcp-add-parsed") != nullptr;
        });
        flow("add a server", kMCPTargetMs, kMCPCpuTargetMs, load, {click([&] {
                 return page() ? named(page()->addSection(), "mcp-add-parsed") : nullptr;
             })},
             [&] { return listed(registry, added) && quiet(); });

        // Edit, one more letter at the end of the command, Save.
        for (const auto& [id, what] :
             {std::pair<std::string, std::string>{"server-1", "small"}, {"big-args", "4 MB"}}) {
            const std::string before = listed(registry, id)->command;
            windowFocus(window);
            flow("Edit -> Save (" + what + " server)", kMCPTargetMs, kMCPCpuTargetMs, load,
                 {click(cardPart(id, "mcp-button-Edit")), click(cardPart(id, "mcp-edit-Command")),
                  keys("End"), typed("x"), click(cardPart(id, "mcp-button-Save"))},
                 [&] {
                     auto* e = listed(registry, id);
                     auto* save = cardPart(id, "mcp-button-Save")();
                     return e && e->command == before + "x" && quiet() &&
                            !(save && save->is_drawable());
                 });
        }

        std::string pasted = "{\n";
        const auto pastedName = [](int i) { return "pasted-" + std::to_string(i); };
        for (int i = 0; i < kPasted; ++i)
            pasted += "  \"" + pastedName(i) + "\": {\"command\": \"c\"}" +
                      (i < kPasted - 1 ? ",\n" : "\n");
        pasted += "}";
        auto* addForm = drawerForm();
        readyToPaste(addForm->editor(), pasted);
        flow("paste 20 servers into the drawer form", kMCPTargetMs, kMCPCpuTargetMs, load,
             {keys("ctrl+v")}, [&] { return addForm->form().result().has_value(); });

        // The sidebar's mode button, there and back; then each skin's card in
        // the selector, ending where it began.
        const auto looks = [&](std::optional<std::string> id, bool dark) {
            return [&skinManager, id, dark] {
                return skinManager.activeSkinID().value_or("") == id.value_or("") &&
                       skinManager.isDark() == dark;
            };
        };
        const Finder modeButton = [&]() -> Gtk::Widget* {
            Gtk::Widget* found = nullptr;
            walk(window, [&](Gtk::Widget& w) {
                if (!found && w.has_css_class("vr-appearance") && w.is_drawable())
                    found = &w;
            });
            return found;
        };
        showSide(false);
        windowRecipe = bench::describe(gtk_window_get_child(GTK_WINDOW(window.gobj())));
        for (int i = 0; i < 2; ++i) {
            const bool dark = !skinManager.isDark();
            flow(std::string("mode switch to ") + (dark ? "dark" : "light"), kLookTargetMs,
                 kSwitchCpuTargetMs, load, {click(modeButton)},
                 looks(skinManager.activeSkinID(), dark), 1500);
        }
        std::vector<std::pair<std::optional<std::string>, std::string>> cards;
        for (const auto& skin : skinManager.availableSkins())
            if (!skin.id.empty() && skin.id != "default")
                cards.emplace_back(skin.id, skin.name);
        cards.emplace_back(std::nullopt, SkinSelectorModel::kDefaultName);
        showSide(true);
        for (const auto& [id, name] : cards)
            flow("skin " + name + " (selector card)", kLookTargetMs, kSwitchCpuTargetMs, load,
                 {click([&, name = name] { return showing(*selector, name); })},
                 looks(id, skinManager.isDark()), 1500);

        // The twenty pasted servers added from the drawer's form.
        showSide(false);
        const auto allPasted = [&] {
            for (int i = 0; i < kPasted; ++i)
                if (!listed(registry, pastedName(i)))
                    return false;
            return true;
        };
        flow("add the 20 pasted servers (drawer form)", kMCPTargetMs, kMCPCpuTargetMs, load,
             {click([&]() -> Gtk::Widget* {
                 auto* form = drawerForm();
                 return form ? named(*form, "mcp-add-parsed") : nullptr;
             })},
             [&] { return allPasted() && quiet(); });

        // No click opens a document here: the tab is added as the file
        // chooser's answer adds it.
        closeTabs(TabKind::Case::markdown);
        bool opened = false;
        flow(
            "open a 5 MB document", kDocumentTargetMs, kSwitchCpuTargetMs, load,
            {{nullptr, "sleep 0"}},
            [&] {
                if (!opened) {
                    opened = true;
                    manager.addTab(FileTabRules::documentTab(document), *session, false);
                }
                return true;
            },
            kUntilQuiet);

        // The Claude Code tab's pill, the first time after the server list
        // changed: its panel shows the new list.
        const auto switchToClaude = [&](const std::string& after) {
            flow(
                "switch to the Claude Code tab (" + after + ")", kLookTargetMs, kSwitchCpuTargetMs,
                load, {click(pill(TabKind::Case::claudeCode))},
                [&] { return tabPanel() && quiet(); }, 1000);
        };
        switchToClaude("after adding 20 and a document");
        selectTab(TabKind::Case::mcpConfig);
        registry.removeServer(pastedName(0));
        runUntil(quiet);
        switchToClaude("after a Remove");

        // The MCP page's tab closed while the Test All it just started runs.
        selectTab(TabKind::Case::mcpConfig);
        Script testAll({click([&] { return page() ? named(*page(), "mcp-test-all") : nullptr; })});
        runUntil([&] { return testAll.poll() && registry.isRefreshing(); }, 20000, 0);
        const std::string servers = std::to_string(registry.servers().size());
        flow(
            "close the MCP page just after Test All (" + servers + " servers)", kLookTargetMs,
            kSwitchCpuTargetMs, load,
            {hover(pill(TabKind::Case::mcpConfig)), click([&]() -> Gtk::Widget* {
                 auto* p = dynamic_cast<TabPill*>(pill(TabKind::Case::mcpConfig)());
                 return p && p->closeButton().is_drawable() ? &p->closeButton() : nullptr;
             })},
            [&] { return !sessionTab(TabKind::Case::mcpConfig) && quiet(); }, 1000);

        plainFloor(load);

        // The next condition starts from the same list.
        for (int i = 1; i < kPasted; ++i) {
            registry.removeServer(pastedName(i));
            runUntil(quiet, 20000, 0);
        }
        registry.removeServer(added);
        runUntil(quiet);
        selectTab(TabKind::Case::terminal);
    }

    // A round of several writes its figures for the first process to gather.
    const char* roundOut = std::getenv(kRoundOut);
    const int misses = roundOut ? (writeRound(roundOut) ? 0 : 1) : printTable();

    side.hide();
    window.hide();
    plain.hide();
    settle(100);
    return misses == 0 ? 0 : 2;
}
