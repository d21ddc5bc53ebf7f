// Flow layout in GTK's size negotiation, with the row breaking of FlowLayoutMath.
#include "ui/settings/FlowLayout.h"

#include "core/settings/FlowLayoutMath.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
// Only natural sizes are kept; the minimum sizes are read and then dropped. So children are placed
// at their natural size and never shrunk below it.
std::vector<FlowLayoutMath::Size> naturalSizes(const std::vector<Gtk::Widget*>& children) {
    std::vector<FlowLayoutMath::Size> sizes;
    for (auto* child : children) {
        Gtk::Requisition minimum, natural;
        child->get_preferred_size(minimum, natural);
        sizes.push_back(
            {static_cast<double>(natural.get_width()), static_cast<double>(natural.get_height())});
    }
    return sizes;
}
} // namespace

// Passing a type name to Glib::ObjectBase registers this subclass as its own GObject type, so GTK
// reaches the vfunc overrides below.
FlowLayout::FlowLayout(int spacing) : Glib::ObjectBase("VantorelFlowLayout"), spacing_(spacing) {}

// Children were attached with set_parent, so they have to be unparented before this widget goes
// away.
FlowLayout::~FlowLayout() {
    removeAll();
}

void FlowLayout::append(Gtk::Widget& child) {
    child.set_parent(*this);
    queue_resize();
}

// children() returns a copy, because unparent changes the sibling chain that a direct walk would
// be following.
void FlowLayout::removeAll() {
    for (auto* child : children())
        child->unparent();
    queue_resize();
}

std::vector<Gtk::Widget*> FlowLayout::children() const {
    std::vector<Gtk::Widget*> list;
    for (auto* child = const_cast<FlowLayout*>(this)->get_first_child(); child;
         child = child->get_next_sibling())
        list.push_back(child);
    return list;
}

// Height-for-width means GTK first asks for a width, then for the height at a given width, which
// is what wrapping into rows needs.
Gtk::SizeRequestMode FlowLayout::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void FlowLayout::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                               int& natural, int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    const auto sizes = naturalSizes(children());
    // Across, the minimum is the widest child (one child per row) and the natural width is every
    // child on one row. For example, widths 40 and 60 with spacing 6 give a minimum of 60 and a
    // natural of 106.
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        double widest = 0, total = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            widest = std::max(widest, sizes[i].width);
            total += sizes[i].width + (i ? spacing_ : 0);
        }
        minimum = static_cast<int>(std::ceil(widest));
        natural = static_cast<int>(std::ceil(total));
        return;
    }
    // Down, the height comes from actually breaking rows at forSize. A negative forSize means no
    // width was given and is passed on as nullopt.
    const auto result = FlowLayoutMath::layout(
        sizes, forSize < 0 ? std::nullopt : std::optional<double>(forSize), spacing_);
    minimum = natural = static_cast<int>(std::ceil(result.total.height));
}

// The allocated height and baseline are ignored. Rows are broken again at the given width with the
// same FlowLayoutMath call that measure used, so the placement matches the height that was
// reported.
void FlowLayout::size_allocate_vfunc(int width, int, int) {
    const auto list = children();
    const auto sizes = naturalSizes(list);
    const auto result = FlowLayoutMath::layout(sizes, width, spacing_);
    for (size_t i = 0; i < list.size(); ++i) {
        Gtk::Allocation box(static_cast<int>(result.positions[i].x),
                            static_cast<int>(result.positions[i].y),
                            static_cast<int>(sizes[i].width), static_cast<int>(sizes[i].height));
        list[i]->size_allocate(box, -1);
    }
}

} // namespace vantorel
