// Picker row.
#include "ui/settings/SettingsPicker.h"

#include <gtkmm/stringlist.h>

#include <algorithm>

namespace vantorel {

// The option strings are the menu's labels as well as the stored values, so a menu position is the
// same as an index into options_.
SettingsPicker::SettingsPicker(const std::string& label, const std::optional<std::string>& help,
                               SettingsBinding<std::string> selection,
                               const std::vector<std::string>& options)
    : SettingsRow(label, help), binding_(std::move(selection)), options_(options) {
    setControl(dropDown_);
    auto list = Gtk::StringList::create({});
    for (const auto& option : options_)
        list->append(option);
    dropDown_.set_model(list);
    dropDown_.add_css_class("vr-picker");
    // A user's pick writes the option at that index. It is skipped while refreshing_ is set, and
    // also for GTK_INVALID_LIST_POSITION, which is never below options_.size().
    hold(dropDown_.property_selected().signal_changed().connect([this] {
        const auto index = dropDown_.get_selected();
        if (!refreshing_ && index < options_.size())
            binding_.set(options_[index]);
    }));
    // A stored value no option offers shows no selection and stays stored.
    follow(binding_, [this] {
        // The first equal option wins, so if an option appears twice, the stored value selects its
        // first position.
        const auto it = std::find(options_.begin(), options_.end(), binding_.get());
        dropDown_.set_selected(it == options_.end() ? GTK_INVALID_LIST_POSITION
                                                    : static_cast<guint>(it - options_.begin()));
    });
}

} // namespace vantorel
