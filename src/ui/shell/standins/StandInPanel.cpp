// STAND-IN: a titled placeholder pane.
#include "ui/shell/standins/StandInPanel.h"

namespace vantorel {

// The detail label is hidden when the given detail is empty, so a panel built with only a title
// shows no blank second line under it.
StandInPanel::StandInPanel(const std::string& title, const std::string& detail)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4), title_(title), detail_(detail) {
    add_css_class("standin-panel");
    title_.add_css_class("standin-title");
    title_.set_xalign(0);
    detail_.set_xalign(0);
    detail_.set_wrap(true);
    detail_.add_css_class("dim-label");
    append(title_);
    append(detail_);
    detail_.set_visible(!detail.empty());
}

// Replaces the detail text and applies the same rule as the constructor: setDetail("") hides the
// label, and any non-empty text shows it again.
void StandInPanel::setDetail(const std::string& detail) {
    detail_.set_text(detail);
    detail_.set_visible(!detail.empty());
}

} // namespace vantorel
