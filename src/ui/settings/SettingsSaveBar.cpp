// Save bar layout.
#include "ui/settings/SettingsSaveBar.h"

#include "ui/theme/SymbolIcons.h"

#include <gtkmm/image.h>

namespace vantorel {

SettingsSaveBar::SettingsSaveBar(std::function<void()> onSave, std::function<void()> onRevert) {
    set_transition_type(Gtk::RevealerTransitionType::SLIDE_UP);
    set_transition_duration(kAnimationMilliseconds);
    set_reveal_child(false);
    row_.add_css_class("vr-savebar");
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName("exclamationmark.triangle.fill"));
    icon->add_css_class("vr-error-icon");
    errorIcon_.append(*icon);
    row_.append(errorIcon_);
    error_.add_css_class("vr-error");
    error_.set_ellipsize(Pango::EllipsizeMode::END);
    error_.set_xalign(0);
    row_.append(error_);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    row_.append(*spacer);
    revert_.set_has_frame(false);
    revert_.add_css_class("vr-revert");
    revert_.signal_clicked().connect(std::move(onRevert));
    row_.append(revert_);
    save_.set_has_frame(false);
    save_.add_css_class("vr-save");
    save_.signal_clicked().connect(std::move(onSave));
    row_.append(save_);
    set_child(row_);
    show(false, std::nullopt);
}

void SettingsSaveBar::show(bool isDirty, const std::optional<std::string>& error) {
    errorIcon_.set_visible(error.has_value());
    error_.set_visible(error.has_value());
    error_.set_text(error.value_or(""));
    set_reveal_child(isDirty);
}

} // namespace vantorel
