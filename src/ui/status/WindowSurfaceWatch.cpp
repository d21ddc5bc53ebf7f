// The mapped and minimised state of a window's surface, followed.
#include "ui/status/WindowSurfaceWatch.h"

#include <gtk/gtk.h>

namespace vantorel {

// The callback is stored and runs on every change of either property, whether or not the answer of
// shown() actually changed.
WindowSurfaceWatch::WindowSurfaceWatch(std::function<void()> changed)
    : changed_(std::move(changed)) {}

WindowSurfaceWatch::~WindowSurfaceWatch() {
    stop();
}

// A null widget, or one not yet inside a window, gives no surface and so ends the watch. The same
// surface as now returns early, so its handlers are never connected twice.
void WindowSurfaceWatch::follow(GtkWidget* widget) {
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (surface == surface_)
        return;
    stop();
    if (!surface)
        return;
    // The reference keeps the surface alive while handlers point at this watch; stop() drops both
    // together.
    surface_ = GDK_SURFACE(g_object_ref(surface));
    // The unary plus turns the capture-less lambda into a plain function pointer, which G_CALLBACK
    // needs. The watch travels as user data, so it must stay connected no longer than it lives:
    // the destructor calls stop().
    auto notify = +[](GObject*, GParamSpec*, gpointer self) {
        static_cast<WindowSurfaceWatch*>(self)->changed_();
    };
    for (const char* signal : {"notify::state", "notify::mapped"})
        handlers_.push_back(g_signal_connect(surface, signal, G_CALLBACK(notify), this));
}

void WindowSurfaceWatch::stop() {
    if (!surface_)
        return;
    for (unsigned long handler : handlers_)
        g_signal_handler_disconnect(surface_, handler);
    handlers_.clear();
    g_object_unref(surface_);
    surface_ = nullptr;
}

bool WindowSurfaceWatch::shown() const {
    if (!surface_ || !gdk_surface_get_mapped(surface_))
        return false;
    // A surface that is not a toplevel cannot be minimised, so being mapped is enough for it.
    return !GDK_IS_TOPLEVEL(surface_) ||
           !(gdk_toplevel_get_state(GDK_TOPLEVEL(surface_)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

} // namespace vantorel
