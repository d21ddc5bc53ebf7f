// A container that places its children left to right at their natural sizes
// and wraps them into rows, the same spacing between children and rows.
#pragma once

#include <gtkmm/widget.h>

#include <vector>

namespace vantorel {

class FlowLayout : public Gtk::Widget {
  public:
    explicit FlowLayout(int spacing);
    ~FlowLayout() override;

    // Takes a managed child.
    void append(Gtk::Widget& child);
    void removeAll();

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    std::vector<Gtk::Widget*> children() const;
    int spacing_;
};

} // namespace vantorel
