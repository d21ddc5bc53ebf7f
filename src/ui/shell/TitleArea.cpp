// The window's own title area.
#include "ui/shell/TitleArea.h"

namespace vantorel {

TitleArea::TitleArea()
    : row_(Gtk::Orientation::HORIZONTAL), start_(Gtk::PackType::START), end_(Gtk::PackType::END) {
    add_css_class("title-area");
    spacer_.set_hexpand(true);
    row_.append(start_);
    row_.append(spacer_);
    row_.append(end_);
    set_child(row_);
}

} // namespace vantorel
