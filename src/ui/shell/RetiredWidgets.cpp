// Deferred release of widgets removed from inside a signal.
#include "ui/shell/RetiredWidgets.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

namespace vantorel {

RetiredWidgets::~RetiredWidgets() {
    release();
}

void RetiredWidgets::remove(Gtk::Box& box, Gtk::Widget& child) {
    held_.push_back(G_OBJECT(g_object_ref(child.gobj())));
    box.remove(child);
    if (!idle_.connected())
        idle_ = Glib::signal_idle().connect([this] {
            release();
            return false;
        });
}

void RetiredWidgets::clear(Gtk::Box& box) {
    while (auto* child = box.get_first_child())
        remove(box, *child);
}

void RetiredWidgets::release() {
    idle_.disconnect();
    // Unreferencing may finalise widgets whose destructors retire more.
    auto held = std::move(held_);
    held_.clear();
    for (auto* object : held)
        g_object_unref(object);
}

} // namespace vantorel
