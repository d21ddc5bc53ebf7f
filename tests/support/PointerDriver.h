// In-process UI tests acting as a person does on the real window: the X
// pointer moved onto a widget and clicked, keys pressed, text typed, all
// through the X server (xdotool) while the test pumps the main loop. Any
// widget works, in the main window, a sheet or a popover.
#pragma once

#include "support/AppProcess.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

// From gdk/x11/gdkx.h, which is not included: Xlib's macros (Status,
// None, Bool) would break the headers included after it.
extern "C" {
GType gdk_x11_surface_get_type(void);
unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);
}

namespace vantorel::test {

inline bool isX11Surface(GdkSurface* surface) {
    return surface && G_TYPE_CHECK_INSTANCE_TYPE(surface, gdk_x11_surface_get_type());
}

// Runs the main loop until cond holds; generous for a loaded machine.
inline bool pumpUntil(const std::function<bool()>& cond,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, false)) {
        }
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

// Runs the main loop for a while, whatever happens.
inline void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

// The X window of the surface the widget is drawn on ("" when unrealized).
inline std::string xWindowOf(Gtk::Widget& widget) {
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    if (!native)
        return {};
    GdkSurface* surface = gtk_native_get_surface(native);
    if (!isX11Surface(surface))
        return {};
    return std::to_string(gdk_x11_surface_get_xid(surface));
}

// Moves the X pointer to the point (fx, fy) of the widget, in fractions of
// its size. False when the widget is not on screen.
inline bool pointAt(Gtk::Widget& widget, double fx = 0.5, double fy = 0.5) {
    // A widget just added is placed at the next frame: until then the
    // positions read back are the old ones.
    pumpFor(std::chrono::milliseconds(100));
    if (!widget.get_mapped())
        return false;
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    const std::string window = xWindowOf(widget);
    if (!native || window.empty())
        return false;
    graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(widget.get_width() * fx),
                                              static_cast<float>(widget.get_height() * fy));
    graphene_point_t out;
    if (!gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(native), &in, &out))
        return false;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    const long x = std::lround(out.x + sx), y = std::lround(out.y + sy);
    const auto moveTo = [&window](long toX, long toY) {
        return std::system(("xdotool mousemove --sync --window " + window + " " +
                            std::to_string(toX) + " " + std::to_string(toY) + " >/dev/null 2>&1")
                               .c_str()) == 0;
    };
    // Already there: xdotool's --sync would wait many seconds for a motion
    // that never comes, and a window mapped under the pointer since has seen
    // none. A step aside first, as a hand is never quite still.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget.gobj()));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    double px = -1, py = -1;
    if (pointer &&
        gdk_surface_get_device_position(gtk_native_get_surface(native), pointer, &px, &py,
                                        nullptr) &&
        std::lround(px) == x && std::lround(py) == y && !moveTo(x + 1, y))
        return false;
    return moveTo(x, y);
}

// Presses and releases a pointer button (1 primary, 3 secondary) on the widget.
inline bool clickOn(Gtk::Widget& widget, int button = 1) {
    if (!pointAt(widget))
        return false;
    // Lets GTK see the pointer arrive before the press.
    pumpFor(std::chrono::milliseconds(30));
    return std::system(("xdotool click " + std::to_string(button) + " >/dev/null 2>&1").c_str()) ==
           0;
}

// Gives the keyboard focus to the toplevel window the widget is in.
inline bool focusWindowOf(Gtk::Widget& widget) {
    GtkRoot* root = gtk_widget_get_root(widget.gobj());
    if (!root)
        return false;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(root));
    if (!isX11Surface(surface))
        return false;
    return focusWindow(std::to_string(gdk_x11_surface_get_xid(surface)));
}

// Presses keys where the keyboard goes now ("Escape", "ctrl+shift+t"): the
// focused window, or an open popover that holds the keyboard.
inline bool pressKey(const std::string& keys) {
    return std::system(("xdotool key --clearmodifiers " + keys + " >/dev/null 2>&1").c_str()) == 0;
}

// Types text into whatever has the keyboard focus.
inline bool typeText(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return std::system(("xdotool type --delay 5 " + quoted + " >/dev/null 2>&1").c_str()) == 0;
}

// Turns the mouse wheel over the left margin of the outermost scrolled window
// around the widget until the widget lies wholly inside it, its middle not
// covered by anything floating over the page (a save bar), as a person
// scrolls to it. The widget is looked up afresh at every turn: views may
// rebuild meanwhile. False when it never came into view.
inline bool wheelIntoView(const std::function<Gtk::Widget*()>& find) {
    for (int turn = 0; turn < 80; ++turn) {
        Gtk::Widget* widget = find();
        if (!widget)
            return false;
        GtkWidget* outer = nullptr;
        for (GtkWidget* w = gtk_widget_get_parent(widget->gobj()); w; w = gtk_widget_get_parent(w))
            if (GTK_IS_SCROLLED_WINDOW(w))
                outer = w;
        GtkNative* native = gtk_widget_get_native(widget->gobj());
        const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
        const graphene_point_t middle =
            GRAPHENE_POINT_INIT(widget->get_width() / 2.0f, widget->get_height() / 2.0f);
        graphene_point_t at, inNative;
        if (!outer || !native || !gtk_widget_compute_point(widget->gobj(), outer, &origin, &at) ||
            !gtk_widget_compute_point(widget->gobj(), GTK_WIDGET(native), &middle, &inNative))
            return false;
        const int height = gtk_widget_get_height(outer);
        const bool inside = at.y >= 0 && at.y + widget->get_height() <= height;
        GtkWidget* top =
            gtk_widget_pick(GTK_WIDGET(native), inNative.x, inNative.y, GTK_PICK_DEFAULT);
        if (inside && top && (top == widget->gobj() || gtk_widget_is_ancestor(top, widget->gobj())))
            return true;
        // Covered near an edge: towards the middle.
        const bool up = inside ? at.y + widget->get_height() / 2.0 < height / 2.0 : at.y < 0;
        const graphene_point_t margin = GRAPHENE_POINT_INIT(12, static_cast<float>(height / 2.0));
        graphene_point_t pointer;
        if (!gtk_widget_compute_point(outer, GTK_WIDGET(native), &margin, &pointer))
            return false;
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(native, &sx, &sy);
        std::system(("xdotool mousemove --window " + xWindowOf(*widget) + " " +
                     std::to_string(std::lround(pointer.x + sx)) + " " +
                     std::to_string(std::lround(pointer.y + sy)) + " click " + (up ? "4" : "5") +
                     " >/dev/null 2>&1")
                        .c_str());
        pumpFor(std::chrono::milliseconds(60));
    }
    return false;
}

inline bool wheelIntoView(Gtk::Widget& widget) {
    return wheelIntoView([&widget] { return &widget; });
}

// Clicks the close button of the window's title bar, drawn by the window
// manager: openbox's default theme puts it at the bar's right end, a square
// as tall as the bar. False when no window manager frames the window.
inline bool clickTitleBarClose(Gtk::Widget& window) {
    const std::string xid = xWindowOf(window);
    if (xid.empty())
        return false;
    int left = 0, right = 0, top = 0, bottom = 0;
    const std::string extents = capture("xprop -id " + xid + " _NET_FRAME_EXTENTS");
    const auto equals = extents.find('=');
    if (equals == std::string::npos ||
        std::sscanf(extents.c_str() + equals + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom) !=
            4 ||
        top <= 0)
        return false;
    // The client's own place on the screen, inside the frame.
    const std::string info = capture("xwininfo -id " + xid);
    int x = 0, y = 0, width = 0;
    const char* ax = std::strstr(info.c_str(), "Absolute upper-left X:");
    const char* ay = std::strstr(info.c_str(), "Absolute upper-left Y:");
    const char* w = std::strstr(info.c_str(), "Width:");
    if (!ax || !ay || !w || std::sscanf(ax, "Absolute upper-left X: %d", &x) != 1 ||
        std::sscanf(ay, "Absolute upper-left Y: %d", &y) != 1 ||
        std::sscanf(w, "Width: %d", &width) != 1)
        return false;
    const int closeX = x + width + right - top / 2, closeY = y - top / 2;
    return std::system(("xdotool mousemove --sync " + std::to_string(closeX) + " " +
                        std::to_string(closeY) + " click 1 >/dev/null 2>&1")
                           .c_str()) == 0;
}

// Shorthands used by the document and settings tests.
inline void pumpFor(int milliseconds) {
    pumpFor(std::chrono::milliseconds(milliseconds));
}

inline bool pumpUntilTrue(const std::function<bool()>& condition, int seconds = 20) {
    return pumpUntil(condition, std::chrono::seconds(seconds));
}

// Clicks the widget once it is laid out (a window just presented places its
// widgets on a later frame).
inline bool clickWidget(Gtk::Widget& widget) {
    if (!pumpUntilTrue([&] { return widget.get_mapped() && widget.get_width() > 0; }))
        return false;
    return clickOn(widget);
}

// Types into whatever holds the keyboard focus in the widget's window.
inline bool typeInto(Gtk::Widget& widget, const std::string& text) {
    return focusWindowOf(widget) && typeText(text);
}

// Presses keys ("ctrl+shift+w") in the widget's window.
inline bool pressKeysIn(Gtk::Widget& widget, const std::string& keys) {
    return focusWindowOf(widget) && pressKey(keys);
}

// Whether a window manager runs on the display.
inline bool windowManagerRuns() {
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") ==
           0;
}

// Minimises the X window as the desktop does: a window manager marks it
// hidden and unmaps it; with none, it is unmapped behind the application's
// back. Restoring brings it back the same way.
inline bool minimiseByTheDesktop(const std::string& xid) {
    return std::system(((windowManagerRuns() ? "xdotool windowminimize --sync "
                                             : "xdotool windowunmap --sync ") +
                        xid)
                           .c_str()) == 0;
}
inline bool restoreByTheDesktop(const std::string& xid) {
    return std::system(((windowManagerRuns() ? "xdotool windowactivate --sync "
                                             : "xdotool windowmap --sync ") +
                        xid)
                           .c_str()) == 0;
}

} // namespace vantorel::test
