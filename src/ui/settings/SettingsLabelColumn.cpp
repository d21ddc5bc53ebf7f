// The fixed-width label column. A box measures its children's widths for the
// height it was given, and a wrapping label then asks for the width that
// keeps it on one line; a size request is only a floor. So this column
// answers its one width to every question and lays its labels out at it.
#include "ui/settings/SettingsLabelColumn.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr int kSpacing = 2;

void wrapInside(Gtk::Label& label, const char* css) {
    label.set_xalign(0);
    label.set_wrap(true);
    // A word longer than the column breaks rather than widening it.
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.add_css_class(css);
}

} // namespace

SettingsLabelColumn::SettingsLabelColumn(int width, const std::string& label,
                                         const std::optional<std::string>& help)
    : Glib::ObjectBase("VantorelSettingsLabelColumn"), width_(width), label_(label) {
    wrapInside(label_, "vr-row-label");
    label_.set_parent(*this);
    if (help) {
        help_ = std::make_unique<Gtk::Label>(*help);
        wrapInside(*help_, "vr-row-help");
        help_->set_parent(*this);
    }
    // A managed column is deleted only when GTK finalises it, after its check
    // for leftover children: the labels go when it is disposed.
    signal_destroy().connect([this] { releaseLabels(); });
}

SettingsLabelColumn::~SettingsLabelColumn() {
    releaseLabels();
}

void SettingsLabelColumn::releaseLabels() {
    for (Gtk::Label* text : {&label_, help_.get()})
        if (text && text->get_parent())
            text->unparent();
}

Gtk::SizeRequestMode SettingsLabelColumn::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void SettingsLabelColumn::measure_vfunc(Gtk::Orientation orientation, int, int& minimum,
                                        int& natural, int& minimumBaseline,
                                        int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        minimum = natural = width_;
        return;
    }
    const auto rows = stacked();
    minimum = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        minimum += (i > 0 ? kSpacing : 0) + rows[i].second;
    natural = minimum;
}

void SettingsLabelColumn::size_allocate_vfunc(int, int, int) {
    int y = 0;
    for (const auto& [text, height] : stacked()) {
        text->size_allocate(Gtk::Allocation(0, y, width_, height), -1);
        y += height + kSpacing;
    }
}

std::vector<std::pair<Gtk::Label*, int>> SettingsLabelColumn::stacked() const {
    std::vector<std::pair<Gtk::Label*, int>> out;
    for (Gtk::Label* text : {const_cast<Gtk::Label*>(&label_), help_.get()}) {
        if (!text || !text->get_visible())
            continue;
        int least = 0, wanted = 0, ignored = 0;
        text->measure(Gtk::Orientation::VERTICAL, width_, least, wanted, ignored, ignored);
        out.emplace_back(text, std::max(least, wanted));
    }
    return out;
}

} // namespace vantorel
