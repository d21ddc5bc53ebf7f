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
// Every flow runs calm, and with one CPU-bound thread per core at normal
// priority (a build beside the app; see BusyMachine for where), in three
// rounds. While a flow runs, a high-priority 5 ms timer notes how late each
// of its turns comes: the main loop could serve nothing else meanwhile. The
// idle floor is the same meter over a second with nothing to do, in each
// condition. Printed per flow and condition: the longest stall and the 99th
// percentile of its median round beside the target, and the longest stall of
// all rounds; then how many flows miss their target in their median round.
//
// Run under Xvfb with a screen wide enough for both windows (see README).
#include "app/MainWindow.h"
#include "core/AppActions.h"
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

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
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

constexpr int kTickMilliseconds = 5;
constexpr double kIdleFloorMs = 1000;
// Where the side window goes, right of the 1400-wide main window.
constexpr int kSideWindowX = 1420;
// The table's targets for the longest stall.
constexpr double kMCPTargetMs = 50;
constexpr double kLookTargetMs = 100;
constexpr double kDocumentTargetMs = 100;

double since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Notes, while running, how much later than due each turn of a 5 ms timer
// at high priority comes: the time the main loop was busy elsewhere.
class StallMeter {
  public:
    void start() {
        stalls_.clear();
        last_ = Steady::now();
        id_ = g_timeout_add_full(G_PRIORITY_HIGH, kTickMilliseconds, &StallMeter::tick, this,
                                 nullptr);
    }
    void stop() {
        // The turn that was due when the flow ended counts too.
        stalls_.push_back(std::max(0.0, since(last_) - kTickMilliseconds));
        g_source_remove(id_);
        id_ = 0;
    }
    double longest() const {
        return stalls_.empty() ? 0 : *std::max_element(stalls_.begin(), stalls_.end());
    }
    double percentile99() const {
        if (stalls_.empty())
            return 0;
        std::vector<double> sorted = stalls_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<StallMeter*>(data);
        const double late = since(self->last_) - kTickMilliseconds;
        self->stalls_.push_back(std::max(0.0, late));
        self->last_ = Steady::now();
        return G_SOURCE_CONTINUE;
    }

    std::vector<double> stalls_;
    Steady::time_point last_;
    guint id_ = 0;
};

StallMeter meter;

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
    const auto start = Steady::now();
    while (!done()) {
        if (since(start) > limitMs)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    const auto end = Steady::now();
    while (since(end) < settleMs) {
        g_main_context_iteration(nullptr, FALSE);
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
    bool finished = true;
};

struct Row {
    std::string name;
    double target = 0; // 0: the idle floor, no target
    // One per round.
    std::vector<Figures> calm, loaded;
};

// The round whose longest stall is the median one, and the longest stall
// of all rounds; whether every round finished.
struct Summary {
    Figures median;
    double worst = 0;
    bool finished = true;
};

Summary summarize(std::vector<Figures> rounds) {
    Summary s;
    if (rounds.empty())
        return s;
    std::sort(rounds.begin(), rounds.end(),
              [](const Figures& a, const Figures& b) { return a.longest < b.longest; });
    s.median = rounds[rounds.size() / 2];
    s.worst = rounds.back().longest;
    for (const Figures& f : rounds)
        s.finished = s.finished && f.finished;
    return s;
}

std::vector<Row> rows;

void note(const std::string& name, double target, bool loaded, const Figures& f) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == name; });
    if (row == rows.end()) {
        rows.push_back({name, target, {}, {}});
        row = rows.end() - 1;
    }
    (loaded ? row->loaded : row->calm).push_back(f);
    std::printf("  %-8s %-46s %8.1f %8.1f%s\n", loaded ? "loaded" : "calm", name.c_str(), f.longest,
                f.p99, f.finished ? "" : "  (did not finish)");
    std::fflush(stdout);
}

// Sets the scene (unmeasured), then measures the steps and whatever they
// set off until `done` holds and `settleMs` more have passed.
void flow(const std::string& name, double target, bool loaded, std::vector<Step> steps,
          const std::function<bool()>& done, double settleMs = 300) {
    settle(300);
    Script script(std::move(steps));
    const auto begin = Steady::now();
    phases.reset();
    meter.start();
    const bool finished = runUntil([&] { return script.poll() && done(); }, 30000, settleMs);
    meter.stop();
    // STALL_TIMES=1: each flow's span on the monotonic clock, for cutting a
    // profile (perf record -k CLOCK_MONOTONIC, perf report --time A,B).
    if (kShowPhases)
        std::fprintf(stderr, "  phases of %s: %s\n", name.c_str(), phases.summary().c_str());
    if (std::getenv("STALL_TIMES"))
        std::fprintf(stderr, "span %.6f,%.6f %s\n",
                     std::chrono::duration<double>(begin.time_since_epoch()).count(),
                     std::chrono::duration<double>(Steady::now().time_since_epoch()).count(),
                     name.c_str());
    hand.join();
    // STALL_FLOWS=text prints only the flows whose name holds the text;
    // the others still run, since later flows start where they end.
    const char* only = std::getenv("STALL_FLOWS");
    if (!only || name.find(only) != std::string::npos)
        note(name, target, loaded, {meter.longest(), meter.percentile99(), finished});
}

void idleFloor(bool loaded) {
    settle(300);
    meter.start();
    settle(kIdleFloorMs);
    meter.stop();
    note("idle floor (nothing to do)", 0, loaded, {meter.longest(), meter.percentile99(), true});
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

// Twelve ordinary servers, one with a 3 MB argument and a 1 MB environment
// value, and about 5 MB of the other things Claude Code keeps in its file.
void writeClaudeFiles(const std::string& home, const std::string& project) {
    json doc;
    doc["numStartups"] = 42;
    for (int i = 0; i < 12; ++i)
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
    for (int i = 0; i < 12; ++i)
        list += "server-" + std::to_string(i) + ": npx -y @org/server-" + std::to_string(i) +
                " - \u2714 Connected\n";
    writeFile(project + "/list.txt", list);
    const std::string claude = home + "/.local/bin/claude";
    writeFile(claude, "#!/bin/sh\nsleep 0.3\ncat ./list.txt 2>/dev/null\n");
    chmod(claude.c_str(), 0755);
}

// Every core busy for as long as the object lives. By default the busy
// threads run in a process of their own session, as a build started from a
// terminal does: the kernel then shares the CPU between the two sessions'
// groups before it shares it between threads. STALL_BUSY=inprocess runs them
// in the bench's own process instead, the app's main thread competing with
// each of them as an equal: the harsher case of a desktop without
// per-session groups.
class BusyMachine {
  public:
    BusyMachine() {
        const char* where = std::getenv("STALL_BUSY");
        if (where && std::string(where) == "inprocess") {
            inProcess_ = std::make_unique<test::BusyCores>();
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::execl("/proc/self/exe", "stall_bench", kBusyArgument, static_cast<char*>(nullptr));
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

  private:
    std::unique_ptr<test::BusyCores> inProcess_;
    pid_t child_ = -1;
};

// The table: each flow calm and loaded beside its target and the floor, in
// its median round, with the longest stall of all rounds beside it. Returns
// how many flows miss their target.
int printTable() {
    if (rows.empty())
        return 1;
    const Summary floorCalm = summarize(rows.front().calm),
                  floorLoaded = summarize(rows.front().loaded);
    std::printf("\n%-40s %7s %24s %24s\n", "flow (ms: longest / p99 / worst)", "target", "calm",
                "loaded");
    int misses = 0;
    for (const Row& r : rows) {
        const Summary calm = summarize(r.calm), loaded = summarize(r.loaded);
        const bool miss =
            r.target > 0 && (calm.median.longest > r.target || loaded.median.longest > r.target ||
                             !calm.finished || !loaded.finished);
        misses += miss ? 1 : 0;
        std::printf("%-40s %7s %8.1f / %5.1f / %5.1f %8.1f / %5.1f / %5.1f%s\n", r.name.c_str(),
                    r.target > 0 ? std::to_string(int(r.target)).c_str() : "-", calm.median.longest,
                    calm.median.p99, calm.worst, loaded.median.longest, loaded.median.p99,
                    loaded.worst, miss ? "  MISS" : "");
    }
    std::printf("\nidle floor: %.1f ms calm, %.1f ms loaded (%u busy threads %s); %d rounds\n",
                floorCalm.median.longest, floorLoaded.median.longest,
                std::thread::hardware_concurrency(), BusyMachine::where(), kRounds);
    std::printf("%d of %zu flows miss their target in their median round\n", misses,
                rows.size() - 1);
    return misses;
}

constexpr const char* kRoundOut = "STALL_ROUND_OUT";

bool writeRound(const std::string& path) {
    std::ofstream out(path);
    for (const Row& r : rows)
        for (const bool loaded : {false, true})
            for (const Figures& f : loaded ? r.loaded : r.calm)
                out << loaded << '\t' << f.longest << '\t' << f.p99 << '\t' << f.finished << '\t'
                    << r.target << '\t' << r.name << '\n';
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
        int loaded = 0, finished = 0;
        double longest = 0, p99 = 0, target = 0;
        std::string name;
        while (in >> loaded >> longest >> p99 >> finished >> target && std::getline(in, name)) {
            name.erase(0, 1); // the tab before it
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const Row& r) { return r.name == name; });
            if (row == rows.end()) {
                rows.push_back({name, target, {}, {}});
                row = rows.end() - 1;
            }
            (loaded ? row->loaded : row->calm).push_back({longest, p99, finished != 0});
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
    if (argc > 1 && std::string(argv[1]) == BusyMachine::kBusyArgument) {
        ::setsid();
        test::BusyCores busy;
        ::pause();
        return 0;
    }
    if (kRounds > 1 && !std::getenv(kRoundOut))
        return runRounds(argv);
    const std::string skins =
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins";
    const std::string home = sealedHome();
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
    side.set_child(*columns);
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

    std::printf("Each flow through the real widgets: longest main-loop stall and p99 in ms\n");
    for (const bool loaded : {false, true}) {
        std::unique_ptr<BusyMachine> busy;
        if (loaded)
            busy = std::make_unique<BusyMachine>();
        idleFloor(loaded);

        // The status bar's MCP chip opens the page.
        showSide(false);
        closeTabs(TabKind::Case::mcpConfig);
        flow(
            "open the MCP page (big arguments)", kMCPTargetMs, loaded,
            {click([&] { return showing(window, "MCP"); })},
            [&] { return page() && page()->card("big-args") && quiet(); }, 600);
        if (!page()) {
            std::printf("the MCP page did not open\n");
            return 1;
        }

        bool sawTest = false;
        flow("Test All", kMCPTargetMs, loaded,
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
        flow("switch a server on again", kMCPTargetMs, loaded,
             {click(row, 3), click(rowMenuItem("Re-activate"))},
             [&] { return listed(registry, "server-5")->isActive && quiet(); });

        // Pasted into the page's add section, then its add button clicked.
        showSide(false);
        const std::string added = loaded ? "bench-added-loaded" : "bench-added-calm";
        readyToPaste(page()->addSection().editor(),
                     "{\"" + added + "\": {\"command\": \"npx\", \"args\": [\"-y\", \"x\"]}}");
        Script paste({keys("ctrl+v")});
        runUntil([&] {
            return paste.poll() && named(page()->addSection(), "mcp-add-parsed") != nullptr;
        });
        flow("add a server", kMCPTargetMs, loaded, {click([&] {
                 return page() ? named(page()->addSection(), "mcp-add-parsed") : nullptr;
             })},
             [&] { return listed(registry, added) && quiet(); });

        // Edit, one more letter at the end of the command, Save.
        for (const auto& [id, what] :
             {std::pair<std::string, std::string>{"server-1", "small"}, {"big-args", "4 MB"}}) {
            const std::string before = listed(registry, id)->command;
            windowFocus(window);
            flow("Edit -> Save (" + what + " server)", kMCPTargetMs, loaded,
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
        for (int i = 0; i < 20; ++i)
            pasted += "  \"pasted-" + std::to_string(i) + "\": {\"command\": \"c\"}" +
                      (i < 19 ? ",\n" : "\n");
        pasted += "}";
        auto* addForm = drawerForm();
        readyToPaste(addForm->editor(), pasted);
        flow("paste 20 servers into the drawer form", kMCPTargetMs, loaded, {keys("ctrl+v")},
             [&] { return addForm->form().result().has_value(); });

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
        for (int i = 0; i < 2; ++i) {
            const bool dark = !skinManager.isDark();
            flow(std::string("mode switch to ") + (dark ? "dark" : "light"), kLookTargetMs, loaded,
                 {click(modeButton)}, looks(skinManager.activeSkinID(), dark), 1500);
        }
        std::vector<std::pair<std::optional<std::string>, std::string>> cards;
        for (const auto& skin : skinManager.availableSkins())
            if (!skin.id.empty() && skin.id != "default")
                cards.emplace_back(skin.id, skin.name);
        cards.emplace_back(std::nullopt, SkinSelectorModel::kDefaultName);
        showSide(true);
        for (const auto& [id, name] : cards)
            flow("skin " + name + " (selector card)", kLookTargetMs, loaded,
                 {click([&, name = name] { return showing(*selector, name); })},
                 looks(id, skinManager.isDark()), 1500);

        // No click opens a document here: the tab is added as the file
        // chooser's answer would add it.
        showSide(false);
        closeTabs(TabKind::Case::markdown);
        bool opened = false;
        flow(
            "open a 5 MB document", kDocumentTargetMs, loaded, {{nullptr, "sleep 0"}},
            [&] {
                if (!opened) {
                    opened = true;
                    manager.addTab(TabKind::markdown("big.md", document), *session, true);
                }
                return true;
            },
            5000);
    }

    // A round of several writes its figures for the first process to gather.
    const char* roundOut = std::getenv(kRoundOut);
    const int misses = roundOut ? (writeRound(roundOut) ? 0 : 1) : printTable();

    side.hide();
    window.hide();
    settle(100);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return misses == 0 ? 0 : 2;
}
