// Text field row.
#include "ui/settings/SettingsTextField.h"

#include "core/VR.h"
#include "ui/theme/ThemedStyles.h"

namespace vantorel {

namespace {
constexpr double kCornerRadius = 5;
}

// Stores the binding, puts the themed entry in the row's control slot, then ties the two together
// in both directions; placeholder shows only while the entry is empty, and isMonospaced adds the
// mono class.
SettingsTextField::SettingsTextField(const std::string& label,
                                     const std::optional<std::string>& help,
                                     SettingsBinding<std::string> text,
                                     const std::string& placeholder, bool isMonospaced)
    : SettingsRow(label, help), binding_(std::move(text)) {
    setControl(*themedInput(entry_, ThemeColor::member(&VR::borderDefault), kCornerRadius));
    entry_.set_placeholder_text(placeholder);
    entry_.set_hexpand(true);
    entry_.add_css_class("vr-field");
    if (isMonospaced)
        entry_.add_css_class("vr-mono");
    // Every keystroke is written into the binding, except while refreshing_ is set, so text pushed
    // in from the binding is not echoed back as an edit.
    hold(entry_.signal_changed().connect([this] {
        if (!refreshing_)
            binding_.set(entry_.get_text());
    }));
    // Sets the text only when it differs, so a refresh caused by the user's own typing leaves the
    // entry and its cursor alone.
    follow(binding_, [this] {
        if (std::string(entry_.get_text()) != binding_.get())
            entry_.set_text(binding_.get());
    });
}

} // namespace vantorel
