// List editor layout and actions.
#include "ui/settings/SettingsListEditor.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "core/settings/ListEditorRules.h"
#include "core/settings/SettingsText.h"
#include "ui/settings/SettingsWidgets.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

namespace vantorel {

namespace {
constexpr double kPanelCornerRadius = 6;
}

// Sets up, in order, the caption, then a panel holding rows_, a divider and the add row, and wraps
// that panel in a themed frame. The add field and button are members, so they are appended by
// reference, while the rows are rebuilt each time the bound list changes.
SettingsListEditor::SettingsListEditor(const std::string& label,
                                       const std::optional<std::string>& help,
                                       SettingsBinding<std::vector<std::string>> items,
                                       const std::string& placeholder)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6), binding_(std::move(items)) {
    set_margin_top(6);
    set_margin_bottom(6);
    append(*SettingsWidgets::caption(label, help));

    panel_.append(rows_);
    panel_.append(*SettingsWidgets::divider(8));
    auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    addRow->add_css_class("vr-list-row");
    field_.set_placeholder_text(placeholder);
    field_.add_css_class("vr-plain-entry");
    field_.add_css_class("vr-mono");
    field_.set_hexpand(true);
    // Pressing Enter in the field takes the same path as clicking the add button.
    hold(field_.signal_activate().connect([this] { addItem(); }));
    // Each edit asks ListEditorRules::addItemEnabled whether the current text may be added and
    // enables the button to match.
    hold(field_.signal_changed().connect(
        [this] { addButton_.set_sensitive(ListEditorRules::addItemEnabled(field_.get_text())); }));
    addRow->append(field_);
    SettingsWidgets::dressIconButton(addButton_, "plus.circle.fill", "vr-add", "Add");
    // The changed signal fires only on an edit, so the button's state for the empty field at start
    // has to be set here.
    addButton_.set_sensitive(false);
    hold(addButton_.signal_clicked().connect([this] { addItem(); }));
    addRow->append(addButton_);
    panel_.append(*addRow);
    append(*themedPanel(panel_, ThemeColor::member(&VR::bg0),
                        ThemeColor::member(&VR::borderDefault), kPanelCornerRadius, 0.5));
    follow(binding_, [this] { rebuild(); });
}

void SettingsListEditor::addItem() {
    // addingItem returns the whole next list, or nothing. On nothing, the field keeps its text and
    // the list is left as it is.
    if (auto next = ListEditorRules::addingItem(binding_.get(), field_.get_text())) {
        field_.set_text("");
        binding_.set(*next);
        // Without a changed notifier on the binding, nothing else would redraw the rows, so they
        // are rebuilt here directly.
        if (!binding_.changed)
            rebuild();
    }
}

void SettingsListEditor::rebuild() {
    // Every row is dropped and rebuilt from a copy of the bound list, so the loop works on one
    // snapshot.
    SettingsWidgets::clear(rows_);
    const auto items = binding_.get();
    for (size_t i = 0; i < items.size(); ++i) {
        // Dividers go only between rows: three items give two dividers.
        if (i > 0)
            rows_.append(*SettingsWidgets::divider(8));
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->add_css_class("vr-list-row");
        auto* text = Gtk::make_managed<Gtk::Label>(BidiIsolation::isolate(items[i]));
        text->add_css_class("vr-mono");
        text->add_css_class("vr-text");
        // Long items are cut off with an ellipsis instead of widening the row.
        text->set_ellipsize(Pango::EllipsizeMode::END);
        text->set_xalign(0);
        text->set_hexpand(true);
        row->append(*text);
        auto* remove = SettingsWidgets::iconButton("minus.circle.fill", "vr-remove", "Remove");
        // Each remove button captures its row's index. That index stays right because every change
        // rebuilds the rows. For example, removing index 1 of [a, b, c] leaves [a, c], and the
        // rows are redrawn with new indices.
        hold(remove->signal_clicked().connect([this, i] {
            // The removal reads the binding's current list, not the snapshot the rows were built
            // from.
            binding_.set(SettingsText::removingAt(binding_.get(), i));
            if (!binding_.changed)
                rebuild();
        }));
        row->append(*remove);
        rows_.append(*row);
    }
}

} // namespace vantorel
