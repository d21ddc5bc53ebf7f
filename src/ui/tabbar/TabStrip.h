// The tab strip's frame: it measures its own width for the layout, never
// asks for more width than it gets (it does not scroll), clips its row and
// lays the themed divider over its bottom edge.
#pragma once

#include "ui/theme/ThemedDivider.h"

#include <gtkmm/box.h>
#include <gtkmm/widget.h>
#include <sigc++/signal.h>

namespace vantorel {

class TabStrip : public Gtk::Widget {
  public:
    TabStrip();
    ~TabStrip() override;

    Gtk::Box& row() { return row_; }
    // The width last given to the strip; -1 before the first allocation.
    int width() const { return width_; }
    // Emitted from inside an allocation: receivers must defer widget changes.
    sigc::signal<void(int)>& signalWidthChanged() { return widthChanged_; }

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    Gtk::Box row_;
    // Laid over the strip's bottom edge.
    ThemedDivider divider_;
    int width_ = -1;
    sigc::signal<void(int)> widthChanged_;
};

} // namespace vantorel
