// UI test helper: what wakes an application left alone for a while — the
// main loop's returns and the frames a window paints.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <chrono>

namespace vantorel::test {

struct Wakeups {
    long loop = 0;
    long frames = 0;
};

// Lets the main loop sleep for span, counting each time it wakes and each
// frame window paints meanwhile (the span's own end is not counted).
inline Wakeups wakeupsDuring(Gtk::Widget& window, std::chrono::milliseconds span) {
    Wakeups counted;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window.gobj());
    const gulong painted =
        clock ? g_signal_connect_swapped(clock, "after-paint",
                                         G_CALLBACK(+[](long* frames) { ++*frames; }),
                                         &counted.frames)
              : 0;
    bool over = false;
    g_timeout_add(
        static_cast<guint>(span.count()),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &over);
    while (!over) {
        g_main_context_iteration(nullptr, TRUE);
        ++counted.loop;
    }
    --counted.loop;
    if (painted)
        g_signal_handler_disconnect(clock, painted);
    return counted;
}

} // namespace vantorel::test
