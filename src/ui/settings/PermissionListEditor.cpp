// Permission list editor layout and actions.
#include "ui/settings/PermissionListEditor.h"

#include "core/VR.h"
#include "core/settings/PermissionListRules.h"
#include "core/settings/SettingsText.h"
#include "ui/settings/PermissionChip.h"
#include "ui/settings/SettingsWidgets.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/label.h>

namespace vantorel {

namespace {
// Used below as the field's size request. With hexpand off, the field takes no extra width from
// the row.
constexpr int kFieldMaxWidth = 200;
constexpr double kFieldCornerRadius = 4;
constexpr int kPresetPaddingX = 6;
constexpr int kPresetPaddingY = 2;
constexpr double kPresetFillOpacity = 0.08;
constexpr double kPresetCornerRadius = 3;
} // namespace

// The order on screen is caption, chips, add row, and then the quick-add row, but only when there
// are presets. The chips and preset buttons are drawn only by rebuild.
PermissionListEditor::PermissionListEditor(const std::string& label,
                                           const std::optional<std::string>& help,
                                           SettingsBinding<std::vector<std::string>> permissions,
                                           std::vector<std::string> presets)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), binding_(std::move(permissions)),
      presets_(std::move(presets)) {
    set_margin_top(6);
    set_margin_bottom(6);
    append(*SettingsWidgets::caption(label, help));
    append(chips_);

    auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    field_.set_placeholder_text("Add permission...");
    field_.add_css_class("vr-field");
    field_.add_css_class("vr-tight");
    field_.add_css_class("vr-mono");
    field_.set_size_request(kFieldMaxWidth, -1);
    field_.set_hexpand(false);
    // Return in the field and the add button both call addPermission, so both paths go through the
    // same PermissionListRules check.
    hold(field_.signal_activate().connect([this] { addPermission(); }));
    // The button's sensitivity is checked again on every edit. It starts insensitive below, to
    // match the field starting empty.
    hold(field_.signal_changed().connect(
        [this] { addButton_.set_sensitive(PermissionListRules::addEnabled(field_.get_text())); }));
    addRow->append(
        *themedInput(field_, ThemeColor::member(&VR::borderDefault), kFieldCornerRadius));
    SettingsWidgets::dressIconButton(addButton_, "plus.circle.fill", "vr-add", "Add");
    addButton_.set_sensitive(false);
    hold(addButton_.signal_clicked().connect([this] { addPermission(); }));
    addRow->append(addButton_);
    append(*addRow);
    // With no presets the quick row is never attached, and rebuild returns before it fills the
    // row.
    if (!presets_.empty())
        append(quickRow_);
    // follow() ties rebuild to the binding, so edits made elsewhere redraw the chips and presets.
    follow(binding_, [this] { rebuild(); });
}

// PermissionListRules::quickAdd chooses which presets to show from the full preset list and the
// current permissions.
std::vector<std::string> PermissionListEditor::shownPresets() const {
    return PermissionListRules::quickAdd(presets_, binding_.get());
}

void PermissionListEditor::addPermission() {
    // adding() returns nothing when the text is not accepted. In that case the field keeps its
    // text and nothing is written.
    if (auto next = PermissionListRules::adding(binding_.get(), field_.get_text())) {
        // Clearing the field also fires the changed handler, which checks the add button again for
        // the now empty text.
        field_.set_text("");
        binding_.set(*next);
        // With no changed signal, nothing else would redraw after the write, so the editor
        // rebuilds itself. With a signal, the signal's handler does the redraw.
        if (!binding_.changed)
            rebuild();
    }
}

void PermissionListEditor::rebuild() {
    chips_.removeAll();
    const auto list = binding_.get();
    for (size_t i = 0; i < list.size(); ++i) {
        // The callback captures the index, not the text. It removes whatever is at i in the list
        // read at click time, which is this chip's entry because every change rebuilds all chips.
        auto* chip = Gtk::make_managed<PermissionChip>(list[i], [this, i] {
            auto next = SettingsText::removingAt(binding_.get(), i);
            binding_.set(next);
            if (!binding_.changed)
                rebuild();
        });
        chips_.append(*chip);
    }
    // The quick row is emptied and filled again on each rebuild, so its buttons follow
    // shownPresets() for the current list.
    SettingsWidgets::clear(quickRow_);
    if (presets_.empty())
        return;
    auto* caption = Gtk::make_managed<Gtk::Label>("Quick add:");
    caption->add_css_class("vr-hint");
    quickRow_.append(*caption);
    for (const auto& preset : shownPresets()) {
        auto* text = Gtk::make_managed<Gtk::Label>(preset);
        text->set_margin_start(kPresetPaddingX);
        text->set_margin_end(kPresetPaddingX);
        text->set_margin_top(kPresetPaddingY);
        text->set_margin_bottom(kPresetPaddingY);
        auto* button = themedButton(*text, ThemeColor::member(&VR::teal, kPresetFillOpacity),
                                    kPresetCornerRadius);
        button->add_css_class("vr-preset");
        // The preset is appended as it is, without the adding() check that typed text goes
        // through.
        hold(button->signal_clicked().connect([this, preset] {
            auto next = binding_.get();
            next.push_back(preset);
            binding_.set(next);
            if (!binding_.changed)
                rebuild();
        }));
        quickRow_.append(*button);
    }
}

} // namespace vantorel
