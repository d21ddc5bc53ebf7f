// Popovers off screen take no input.
#include "ui/HiddenPopovers.h"

#include <gtk/gtk.h>

namespace vantorel {

namespace {

// Set on a popover's surface while its own event handler is held back.
constexpr const char* kHeld = "vantorel-popover-motion-held";

// Runs for every event of every surface, before the surface's handlers; the
// popover's own handler (connected with the popover as its data) is held
// back exactly for a motion while the surface is hidden, and let go for
// everything else. Real crossing events still pass: the leave that follows
// a close is what tells GTK, and the widgets under the pointer, that it left.
gboolean beforeSurfaceEvent(GSignalInvocationHint* hint, guint, const GValue* params, gpointer) {
    auto* surface = GDK_SURFACE(g_value_get_object(&params[0]));
    GtkNative* native = gtk_native_get_for_surface(surface);
    if (!GTK_IS_POPOVER(native))
        return TRUE;
    // A GdkEvent is a fundamental type of its own, not a boxed one.
    auto* event = static_cast<GdkEvent*>(params[1].data[0].v_pointer);
    const bool hold =
        gdk_event_get_event_type(event) == GDK_MOTION_NOTIFY && !gdk_surface_get_mapped(surface);
    const bool held = g_object_get_data(G_OBJECT(surface), kHeld) != nullptr;
    if (hold == held)
        return TRUE;
    const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
    if (hold)
        g_signal_handlers_block_matched(surface, match, hint->signal_id, 0, nullptr, nullptr,
                                        native);
    else
        g_signal_handlers_unblock_matched(surface, match, hint->signal_id, 0, nullptr, nullptr,
                                          native);
    g_object_set_data(G_OBJECT(surface), kHeld, hold ? GINT_TO_POINTER(1) : nullptr);
    return TRUE; // stays installed
}

gboolean closeIfStranded(gpointer data) {
    auto* popover = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
    if (!popover)
        return G_SOURCE_REMOVE;
    if (gtk_widget_get_visible(popover) && !gtk_widget_get_mapped(popover))
        gtk_popover_popdown(GTK_POPOVER(popover));
    g_object_unref(popover);
    return G_SOURCE_REMOVE;
}

void forget(gpointer data) {
    auto* ref = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(ref);
    g_free(ref);
}

// A popover unmapped while still shown lost its anchor. It is closed once
// the unmap has run its course, before any input or frame.
gboolean afterUnmap(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    auto* object = g_value_get_object(&params[0]);
    if (GTK_IS_POPOVER(object) && gtk_widget_get_visible(GTK_WIDGET(object))) {
        auto* ref = g_new0(GWeakRef, 1);
        g_weak_ref_init(ref, object);
        g_idle_add_full(G_PRIORITY_HIGH, closeIfStranded, ref, forget);
    }
    return TRUE; // stays installed
}

} // namespace

void HiddenPopovers::install() {
    static const bool installed = [] {
        // The class must exist before its signal can be looked up.
        g_type_class_unref(g_type_class_ref(GDK_TYPE_SURFACE));
        g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
        g_signal_add_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), 0,
                                   beforeSurfaceEvent, nullptr, nullptr);
        g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, afterUnmap,
                                   nullptr, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace vantorel
