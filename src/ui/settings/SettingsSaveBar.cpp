// Save bar layout.
#include "ui/settings/SettingsSaveBar.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/image.h>

namespace vantorel {

namespace {
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 8;
constexpr double kCornerRadius = 8;
// This opacity applies to the teal border of the bar's panel.
constexpr double kBorderOpacity = 0.3;
constexpr int kButtonPaddingX = 14;
constexpr int kButtonPaddingY = 5;
constexpr double kButtonCornerRadius = 5;

// The label's margins are the padding inside the button's chrome.
void padLabel(Gtk::Button& button) {
    // A button built with a text label has that label as its child. Without a child, the button
    // gets no padding.
    if (auto* label = button.get_child()) {
        label->set_margin_start(kButtonPaddingX);
        label->set_margin_end(kButtonPaddingX);
        label->set_margin_top(kButtonPaddingY);
        label->set_margin_bottom(kButtonPaddingY);
    }
}
} // namespace

// Builds a row of error icon, error text, spacer, Revert and Save, then sets the themed panel
// around it as the revealer's child.
SettingsSaveBar::SettingsSaveBar(std::function<void()> onSave, std::function<void()> onRevert) {
    set_transition_type(Gtk::RevealerTransitionType::SLIDE_UP);
    set_transition_duration(kAnimationMilliseconds);
    // The bar starts collapsed, taking no space.
    set_reveal_child(false);
    row_.add_css_class("vr-savebar");
    row_.set_margin_start(kPaddingX);
    row_.set_margin_end(kPaddingX);
    row_.set_margin_top(kPaddingY);
    row_.set_margin_bottom(kPaddingY);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName("exclamationmark.triangle.fill"));
    icon->add_css_class("vr-error-icon");
    // The icon sits inside errorIcon_, so show() can hide the icon by hiding that box.
    errorIcon_.append(*icon);
    row_.append(errorIcon_);
    error_.add_css_class("vr-error");
    error_.set_ellipsize(Pango::EllipsizeMode::END);
    error_.set_xalign(0);
    row_.append(error_);
    // The expanding spacer pushes Revert and Save to the row's far end.
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    row_.append(*spacer);
    revert_.add_css_class("vr-revert");
    padLabel(revert_);
    applyThemedStyle(revert_,
                     ThemedStyle::button(ThemeColor::member(&VR::overlay6), kButtonCornerRadius));
    // The callbacks are moved into the click handlers, and the bar keeps no copy of its own.
    revert_.signal_clicked().connect(std::move(onRevert));
    row_.append(revert_);
    save_.add_css_class("vr-save");
    padLabel(save_);
    applyThemedStyle(save_,
                     ThemedStyle::button(ThemeColor::member(&VR::teal), kButtonCornerRadius));
    save_.signal_clicked().connect(std::move(onSave));
    row_.append(save_);
    set_child(*themedPanel(row_, ThemeColor::member(&VR::bg1),
                           ThemeColor::member(&VR::teal, kBorderOpacity), kCornerRadius, 0.5));
    // Starting state: the icon and error text are hidden, and the bar stays collapsed.
    show(false, std::nullopt);
}

// The error's visibility follows whether an error was passed, and the bar's reveal follows isDirty
// on its own. So show(false, "x") sets the error but leaves the bar hidden, and show(true,
// nullopt) slides in Revert and Save with no error.
void SettingsSaveBar::show(bool isDirty, const std::optional<std::string>& error) {
    errorIcon_.set_visible(error.has_value());
    error_.set_visible(error.has_value());
    // The label is rewritten on every call, including when it is hidden. errorText() reports
    // nothing while it is hidden.
    error_.set_text(BidiIsolation::isolate(error.value_or("")));
    set_reveal_child(isDirty);
}

} // namespace vantorel
