// The main thread's CPU time in the main loop's turns from an action's
// start until the window is idle again, and what of it the windows' frames
// took.
#pragma once

#include "ProcessCpu.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::bench {

// The main thread's own CPU time in what the main loop's turns dispatch
// while a flow runs: what our code (and the toolkit's work for it) costs,
// apart from the turns the scheduler gives others and from the bench's own
// polling. The bench turns the loop far more often than an app that sleeps
// in poll() does, so the loop's own preparing and checking of its sources
// is left out. The action's figure runs from its start to the last turn
// that did work; the longest single turn is what would stall a frame on an
// idle machine.
class CpuMeter {
  public:
    using Steady = std::chrono::steady_clock;
    // A turn with less CPU than this is the loop idling (a timer's tick):
    // the action has ended once only such turns follow it.
    static constexpr double kIdleTurnCpuMs = 0.5;

    void start() {
        on_ = true;
        action_ = pending_ = longestTurn_ = frames_ = longestFrame_ = 0;
        frameList_.clear();
        turnList_.clear();
        frameCount_ = 0;
        lastBusy_ = Steady::now();
    }
    // Of that CPU, what the window's frames took (animation ticks, styles
    // and sizes, snapshot and render): the toolkit drawing what changed,
    // apart from the handlers of our own that changed it.
    void watchFrames(Gtk::Widget& window) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(window.gobj());
        if (!clock)
            return;
        g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                             static_cast<CpuMeter*>(p)->frameStart_ = threadCpuMs();
                         }),
                         this);
        g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                             auto* self = static_cast<CpuMeter*>(p);
                             if (self->on_ && self->frameStart_ > 0) {
                                 const double used = threadCpuMs() - self->frameStart_;
                                 self->frames_ += used;
                                 self->frameList_.push_back(used);
                                 self->longestFrame_ = std::max(self->longestFrame_, used);
                                 ++self->frameCount_;
                             }
                             self->frameStart_ = 0;
                         }),
                         this);
        // On X11 the window computes its size (measuring every widget in it)
        // from an idle of its own when a widget asks for a new size, ahead of
        // the frame that lays it out: that is the toolkit's layout too. An
        // emission hook runs before the window's own handler, an after
        // handler once it is done.
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
        if (!surface || !GDK_IS_TOPLEVEL(surface))
            return;
        // Only the windows watched here: another's start would have no end.
        static constexpr const char* kWatched = "stall-bench-watched";
        g_object_set_data(G_OBJECT(surface), kWatched, this);
        static const bool hooked = [] {
            g_signal_add_emission_hook(
                g_signal_lookup("compute-size", GDK_TYPE_TOPLEVEL), 0,
                +[](GSignalInvocationHint*, guint, const GValue* params, gpointer) -> gboolean {
                    auto* self = static_cast<CpuMeter*>(
                        g_object_get_data(G_OBJECT(g_value_get_object(params)), kWatched));
                    if (self && self->frameStart_ == 0)
                        self->sizeStart_ = threadCpuMs();
                    return TRUE;
                },
                nullptr, nullptr);
            return true;
        }();
        (void)hooked;
        g_signal_connect_after(surface, "compute-size",
                               G_CALLBACK(+[](GdkToplevel*, GdkToplevelSize*, gpointer p) {
                                   auto* self = static_cast<CpuMeter*>(p);
                                   if (self->on_ && self->sizeStart_ > 0) {
                                       const double used = threadCpuMs() - self->sizeStart_;
                                       self->frames_ += used;
                                       self->frameList_.push_back(-used);
                                   }
                                   self->sizeStart_ = 0;
                               }),
                               this);
    }
    double frames() const { return frames_; }
    // STALL_FRAMES=1: each frame's CPU in order (a window size computed
    // ahead of a frame negative), and each busy turn's own.
    std::string frameLog() const {
        std::string log = "frames";
        char n[16];
        for (double f : frameList_) {
            std::snprintf(n, sizeof n, " %.1f", f);
            log += n;
        }
        log += "; own turns";
        for (double t : turnList_) {
            std::snprintf(n, sizeof n, " %.1f", t);
            log += n;
        }
        return log;
    }
    int frameCount() const { return frameCount_; }
    double longestFrame() const { return longestFrame_; }
    void stop() { on_ = false; }
    // One turn of the default main context, without waiting, as
    // g_main_context_iteration(nullptr, FALSE) makes it.
    void turn() {
        GMainContext* context = g_main_context_default();
        if (!g_main_context_acquire(context))
            return;
        gint priority = 0, timeout = 0;
        g_main_context_prepare(context, &priority);
        gint count = 0;
        while ((count = g_main_context_query(context, priority, &timeout, fds_.data(),
                                             static_cast<gint>(fds_.size()))) >
               static_cast<gint>(fds_.size()))
            fds_.resize(static_cast<size_t>(count));
        g_poll(fds_.data(), static_cast<guint>(count), 0);
        if (!g_main_context_check(context, priority, fds_.data(), count)) {
            g_main_context_release(context);
            return;
        }
        const double before = threadCpuMs();
        const double framesBefore = frames_;
        const auto began = Steady::now();
        g_main_context_dispatch(context);
        const double used = threadCpuMs() - before;
        g_main_context_release(context);
        if (!on_)
            return;
        pending_ += used;
        // Our own code's share of the turn: what the frame painted in it
        // (the toolkit styling, laying out and drawing the windows) left out.
        if (used >= kIdleTurnCpuMs)
            turnList_.push_back(used - (frames_ - framesBefore));
        if (const double own = used - (frames_ - framesBefore); own > longestTurn_) {
            longestTurn_ = own;
            longestTurnSpan_ = {began, Steady::now()};
        }
        if (used >= kIdleTurnCpuMs) {
            action_ += pending_;
            pending_ = 0;
            lastBusy_ = Steady::now();
        }
    }
    // How long only idle turns have run.
    double quietMs() const { return msSince(lastBusy_); }
    // Turns the loop, a turn a millisecond, until `done` holds; false when
    // `limitMs` passed first.
    bool turnUntil(const std::function<bool()>& done, double limitMs) {
        const auto start = Steady::now();
        while (!done()) {
            if (msSince(start) > limitMs)
                return false;
            turn();
            g_usleep(1000);
        }
        return true;
    }
    double action() const { return action_; }
    // Idle turns after the last busy one too: the floor's whole second.
    double all() const { return action_ + pending_; }
    double longestTurn() const { return longestTurn_; }
    std::pair<Steady::time_point, Steady::time_point> longestTurnSpan() const {
        return longestTurnSpan_;
    }

  private:
    static double msSince(Steady::time_point start) {
        return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    }

    std::vector<GPollFD> fds_ = std::vector<GPollFD>(16);
    bool on_ = false;
    double action_ = 0, pending_ = 0, longestTurn_ = 0, frames_ = 0, frameStart_ = 0;
    double sizeStart_ = 0;
    double longestFrame_ = 0;
    int frameCount_ = 0;
    std::vector<double> frameList_, turnList_;
    Steady::time_point lastBusy_ = Steady::now();
    std::pair<Steady::time_point, Steady::time_point> longestTurnSpan_;
};

} // namespace vantorel::bench
