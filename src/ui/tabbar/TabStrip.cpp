// Tab strip frame measurement and allocation.
#include "ui/tabbar/TabStrip.h"

#include <algorithm>

namespace vantorel {

TabStrip::TabStrip() : row_(Gtk::Orientation::HORIZONTAL, 0) {
    add_css_class("vr-tab-strip");
    // Hidden overflow clips pills that run past the strip's edge.
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(true);
    row_.add_css_class("vr-tab-row");
    // A plain Gtk::Widget has no child container, so both children are parented by hand here and
    // unparented in the destructor.
    row_.set_parent(*this);
    divider_.set_parent(*this);
}

TabStrip::~TabStrip() {
    row_.unparent();
    divider_.unparent();
}

Gtk::SizeRequestMode TabStrip::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void TabStrip::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                             int& minimumBaseline, int& naturalBaseline) const {
    // Horizontally the row is measured without a height constraint. Vertically the given width is
    // passed through.
    row_.measure(orientation, orientation == Gtk::Orientation::HORIZONTAL ? -1 : forSize, minimum,
                 natural, minimumBaseline, naturalBaseline);
    minimumBaseline = naturalBaseline = -1;
    // Pills that do not fit are cut off rather than widening the window.
    if (orientation == Gtk::Orientation::HORIZONTAL)
        minimum = 0;
}

void TabStrip::size_allocate_vfunc(int width, int height, int baseline) {
    int rowMinimum = 0, rowNatural = 0, ignored = 0;
    row_.measure(Gtk::Orientation::HORIZONTAL, -1, rowMinimum, rowNatural, ignored, ignored);
    // The row gets at least its minimum width even when the strip is narrower, so it runs off the
    // right edge and is clipped rather than squeezed. For example, width 300 with a row minimum of
    // 420 allocates the row 420.
    row_.size_allocate(Gtk::Allocation(0, 0, std::max(width, rowMinimum), height), baseline);
    int dividerHeight = 0, dividerNatural = 0;
    divider_.measure(Gtk::Orientation::VERTICAL, width, dividerHeight, dividerNatural, ignored,
                     ignored);
    // Keeps the divider at least one pixel tall even if it measures zero.
    dividerHeight = std::max(dividerHeight, 1);
    divider_.size_allocate(Gtk::Allocation(0, height - dividerHeight, width, dividerHeight), -1);
    // Emits only when the width differs. The first allocation always emits, because width_ starts
    // at -1.
    if (width == width_)
        return;
    width_ = width;
    widthChanged_.emit(width);
}

} // namespace vantorel
