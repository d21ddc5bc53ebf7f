// Real pointer and key input for windows built in-process under Xvfb:
// xdotool moves the X server's pointer and types through XTEST, so events
// reach the widgets the way a person's do (hover, focus, picking).
#pragma once

#include "support/DesktopDriver.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <cstdlib>
#include <functional>
#include <string>

// From <gdk/x11/gdkx.h>, whose X11 macros (None, Bool ...) break gtest.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace vantorel::test {

// Runs the main loop for a while.
inline void pumpFor(int milliseconds) {
    const gint64 end = g_get_monotonic_time() + gint64{milliseconds} * 1000;
    while (g_get_monotonic_time() < end) {
        while (g_main_context_iteration(nullptr, false)) {
        }
        g_usleep(2000);
    }
}

// Runs the main loop until the condition holds (generous: slow CI).
inline bool pumpUntilTrue(const std::function<bool()>& condition, int seconds = 20) {
    const gint64 end = g_get_monotonic_time() + gint64{seconds} * 1000000;
    while (!condition()) {
        if (g_get_monotonic_time() > end)
            return false;
        // Drained each round: one iteration at a time lets redraws starve
        // the idle callbacks that views defer their rebuilds to.
        while (g_main_context_iteration(nullptr, false)) {
        }
        g_usleep(2000);
    }
    return true;
}

// The X window holding the widget.
inline std::string xWindowOf(Gtk::Widget& widget) {
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    if (!native)
        return {};
    return std::to_string(gdk_x11_surface_get_xid(gtk_native_get_surface(native)));
}

// Moves the pointer over the widget's centre, lets the window see the
// hover, then presses and releases the first button there.
inline bool clickWidget(Gtk::Widget& widget) {
    // A window just presented lays its widgets out on a later frame.
    if (!pumpUntilTrue([&] { return widget.get_mapped() && widget.get_width() > 0; }))
        return false;
    pumpFor(100);
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    if (!native)
        return false;
    double x = 0, y = 0, dx = 0, dy = 0;
    if (!gtk_widget_translate_coordinates(widget.gobj(), GTK_WIDGET(native),
                                          widget.get_width() / 2.0, widget.get_height() / 2.0, &x,
                                          &y))
        return false;
    gtk_native_get_surface_transform(native, &dx, &dy);
    const std::string move = "xdotool mousemove --window " + xWindowOf(widget) + " " +
                             std::to_string(static_cast<int>(x + dx)) + " " +
                             std::to_string(static_cast<int>(y + dy)) + " >/dev/null 2>&1";
    if (std::system(move.c_str()) != 0)
        return false;
    pumpFor(150);
    return std::system("xdotool click 1 >/dev/null 2>&1") == 0;
}

// Gives the widget's window the X input focus and types the text into
// whatever holds the keyboard focus in it.
inline bool typeInto(Gtk::Widget& widget, const std::string& text) {
    const std::string command = "xdotool windowfocus --sync " + xWindowOf(widget) +
                                " type --delay 5 " + shellWord(text) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Presses keys ("ctrl+shift+w") in the widget's window.
inline bool pressKeysIn(Gtk::Widget& widget, const std::string& keys) {
    const std::string command = "xdotool windowfocus --sync " + xWindowOf(widget) +
                                " key --clearmodifiers " + keys + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace vantorel::test
