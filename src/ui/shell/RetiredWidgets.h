// Widgets taken out of the tree that must outlive the signal being emitted
// right now (a button whose click asked for its own row to be redrawn): they
// are kept referenced and let go once the main loop is idle, or when the
// owner goes, whichever comes first.
#pragma once

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <vector>

typedef struct _GObject GObject;

namespace vantorel {

class RetiredWidgets {
  public:
    RetiredWidgets() = default;
    RetiredWidgets(const RetiredWidgets&) = delete;
    RetiredWidgets& operator=(const RetiredWidgets&) = delete;
    ~RetiredWidgets();

    // Removes the child from the box now; it is freed later.
    void remove(Gtk::Box& box, Gtk::Widget& child);
    // Removes every child of the box now; they are freed later.
    void clear(Gtk::Box& box);
    // Frees what was retired so far.
    void release();

  private:
    std::vector<GObject*> held_;
    sigc::connection idle_;
};

} // namespace vantorel
