// Xlib stays in this file: its macros break gtkmm's headers.
#include "PingProbe.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace vantorel::bench {

namespace {
using Clock = std::chrono::steady_clock;
// Elapsed time in fractional milliseconds on the steady clock, so changes to the wall clock do not
// skew a wait.
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
} // namespace

void PingProbe::start() {
    // Joins any earlier run first: assigning a new thread to a still-joinable std::thread would
    // call std::terminate.
    stop();
    longest_ = 0;
    // With no window given through watch(), nothing runs and longest() stays 0.
    if (!window_)
        return;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void PingProbe::stop() {
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void PingProbe::run() {
    // A connection of the probe thread's own, separate from GDK's, so a stalled main loop cannot
    // hold back the pings or their answers.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    const auto window = static_cast<Window>(window_);
    // GDK sends its answer to the root window, where a window manager sees it.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    std::map<long, Clock::time_point> unanswered;
    long serial = 1;
    // Advancing `next` by 50 ms from its last value keeps a fixed schedule. After a stall of the
    // thread, each loop turn sends one overdue ping until the schedule catches up.
    auto next = Clock::now();
    double longest = 0;
    while (running_) {
        if (Clock::now() >= next) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = serial; // the timestamp GDK sends back
            event.xclient.data.l[2] = static_cast<long>(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            unanswered[serial++] = Clock::now();
            next += std::chrono::milliseconds(50);
        }
        // Drains every pending event before sleeping, so answers are timed within about the 1 ms
        // sleep.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                event.xclient.data.l[0] != static_cast<long>(ping))
                continue;
            // An answer is matched by its serial and then erased. A repeated or unknown serial
            // finds nothing and changes nothing.
            if (const auto it = unanswered.find(event.xclient.data.l[1]); it != unanswered.end()) {
                longest = std::max(longest, msSince(it->second));
                unanswered.erase(it);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Pings still unanswered are counted up to now. A window that stopped answering shows its
    // whole wait, not 0.
    for (const auto& [id, when] : unanswered)
        longest = std::max(longest, msSince(when));
    XCloseDisplay(display);
    // Published once the thread ends; start() reset it to 0, so reading longest() during a run
    // gives 0.
    longest_ = longest;
}

} // namespace vantorel::bench
