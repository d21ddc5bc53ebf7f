// Measures what the status pulse costs: process CPU (the application) and
// the X server's CPU per minute while two dots pulse in a 1400 by 900 window
// full of labels, the same window with the dots still (the floor), and the
// pulse timer's wake-ups while the window is minimised. Run under Xvfb with
// GSK_RENDERER=cairo; the X server is found by the display number.
// PULSE_SECONDS (20) sets each phase's length, PULSE_LABELS (40) the number
// of labels beside the dots: a frame's cost grows with the window's content.
#include "ui/status/IndicatorDot.h"
#include "ui/status/PulseClock.h"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace vantorel;
using Clock = std::chrono::steady_clock;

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

double processCpuMs(pid_t pid) {
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::stringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) * 1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void runFor(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end)
        g_main_context_iteration(nullptr, true);
}

// Keeps the loop from blocking for ever when nothing else wakes it.
struct Heartbeat {
    guint id = g_timeout_add_seconds(
        1, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    ~Heartbeat() { g_source_remove(id); }
};

void report(const char* what, pid_t x, const std::function<void()>& during) {
    const double app0 = selfCpuMs(), x0 = processCpuMs(x);
    const long wake0 = PulseClock::shared().wakeups();
    const auto t0 = Clock::now();
    during();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double perMinute = 60.0 / seconds;
    const double app = (selfCpuMs() - app0) * perMinute,
                 server = (processCpuMs(x) - x0) * perMinute;
    std::printf("%-34s app %7.1f ms/min, X %7.1f ms/min, both %7.1f ms/min, %5.1f pulse "
                "wake-ups/s\n",
                what, app, server, app + server,
                static_cast<double>(PulseClock::shared().wakeups() - wake0) / seconds);
}

} // namespace

int main() {
    gtk_init();
    Gtk::init_gtkmm_internals();
    const pid_t x = xServer();
    std::printf("renderer %s, X server pid %d\n",
                std::getenv("GSK_RENDERER") ? std::getenv("GSK_RENDERER") : "(default)", x);
    Heartbeat heartbeat;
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
    runFor(std::chrono::milliseconds(1500));

    report("still (the floor)", x, [] { runFor(kSpan); });
    dot->setPulsing(true);
    subagent->setPulsing(true);
    report("two dots pulsing", x, [] { runFor(kSpan); });
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
    const std::string xid = std::to_string(gdk_x11_surface_get_xid(surface));
    // As a desktop minimises: the X window is unmapped.
    if (std::system(("xdotool windowunmap --sync " + xid).c_str()) != 0)
        std::printf("xdotool failed\n");
    runFor(std::chrono::milliseconds(500));
    std::printf("minimised: dots on the clock %s\n", dot->isTicking() ? "yes" : "no");
    report("two dots pulsing, minimised", x, [] { runFor(kSpan); });
    dot->setPulsing(false);
    subagent->setPulsing(false);
    window.destroy();
    return 0;
}
