// Rows and pills kept across an update move into the new order in place
// instead of being rebuilt: one may be under the pointer.
#pragma once

#include <gtkmm/box.h>

namespace vantorel {

// Puts `child` right after `previous`, or first in the box when there is none.
inline void placeAfter(Gtk::Box& box, Gtk::Widget& child, Gtk::Widget* previous) {
    if (previous)
        box.reorder_child_after(child, *previous);
    else
        box.reorder_child_at_start(child);
}

} // namespace vantorel
