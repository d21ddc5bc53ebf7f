// Hidden popovers take no pointer motion.
#include "ui/PopoverMotionFilter.h"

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

} // namespace

void PopoverMotionFilter::install() {
    static const bool installed = [] {
        // The class must exist before its signal can be looked up.
        g_type_class_unref(g_type_class_ref(GDK_TYPE_SURFACE));
        g_signal_add_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), 0,
                                   beforeSurfaceEvent, nullptr, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace vantorel
