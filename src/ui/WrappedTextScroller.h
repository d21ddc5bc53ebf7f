// A scrolled window for wrapped text whose height should follow it up to a
// bound: its natural height is its content's at the width it was last
// given, up to the max content height, past which the content scrolls.
#pragma once

#include <gtkmm/scrolledwindow.h>
#include <sigc++/connection.h>

namespace vantorel {

class WrappedTextScroller : public Gtk::ScrolledWindow {
  public:
    ~WrappedTextScroller() override;

  protected:
    // GTK 4.8's scrolled window measures its content's height at the
    // content's natural width, where wrapped text lies on one line: it asks
    // for too little height and scrolls text that would fit. Measured at
    // the width it has instead, it stays of constant size to the widgets
    // around it: a height-for-width strip at the top of the window would
    // have the window measure all of itself at every width it tries.
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    // The content's width at the last allocation; 0 before the first.
    int contentWidth_ = 0;
    sigc::connection remeasure_;
};

} // namespace vantorel
