// Chip layout.
#include "ui/settings/PermissionChip.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace vantorel {

namespace {
constexpr int kSpacing = 4;
// The padding becomes margins on the inner row, so the themed panel drawn around the row leaves
// this much space between its border and the text.
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr double kCornerRadius = 5;
} // namespace

// The chip never removes itself: onRemove is moved into the button's click handler, and the caller
// decides what removal means.
PermissionChip::PermissionChip(const std::string& text, std::function<void()> onRemove)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL) {
    add_css_class("vr-permission-chip");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kSpacing);
    row->set_margin_start(kPaddingX);
    row->set_margin_end(kPaddingX);
    row->set_margin_top(kPaddingY);
    row->set_margin_bottom(kPaddingY);
    // The chip's only child is the themed panel that wraps the row. The label and the button go
    // into the row after it has been wrapped.
    append(*themedPanel(*row, ThemeColor::member(&VR::overlay6),
                        ThemeColor::member(&VR::borderDefault), kCornerRadius, 0.5));
    // A rule reads as what it allows: an override inside it is shown, not obeyed.
    const std::string shown = BidiIsolation::isolate(text);
    auto* label = Gtk::make_managed<Gtk::Label>(shown);
    label->add_css_class("vr-chip-text");
    row->append(*label);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->set_icon_name(SymbolIcons::iconName("xmark"));
    remove->set_has_frame(false);
    remove->add_css_class("vr-remove");
    // The tooltip uses the isolated text as well, so it reads the same way as the label.
    remove->set_tooltip_text("Remove " + shown);
    remove->signal_clicked().connect(std::move(onRemove));
    row->append(*remove);
}

} // namespace vantorel
