// Key/value editor layout and actions. Values are shown only in rows the
// user revealed; they are never logged.
#include "ui/settings/SettingsKeyValueEditor.h"

#include "core/settings/ListEditorRules.h"
#include "core/settings/SettingsText.h"
#include "ui/settings/SettingsSymbols.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

namespace vantorel {

namespace {
Gtk::Separator* divider() {
    auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL);
    line->add_css_class("vr-divider");
    line->set_margin_start(8);
    line->set_margin_end(8);
    return line;
}

Gtk::Label* monoLabel(const std::string& text, const char* css) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class("vr-mono");
    label->add_css_class(css);
    label->set_xalign(0);
    label->set_single_line_mode(true);
    label->set_ellipsize(Pango::EllipsizeMode::END);
    return label;
}
} // namespace

SettingsKeyValueEditor::SettingsKeyValueEditor(const std::string& label,
                                               SettingsBinding<KeyValueList> pairs,
                                               std::set<std::string> sensitiveKeys)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6), binding_(std::move(pairs)),
      sensitiveKeys_(std::move(sensitiveKeys)) {
    set_margin_top(6);
    set_margin_bottom(6);
    auto* title = Gtk::make_managed<Gtk::Label>(label);
    title->add_css_class("vr-row-label");
    title->set_xalign(0);
    append(*title);

    panel_.add_css_class("vr-list-panel");
    panel_.append(rows_);
    panel_.append(*divider());
    auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    addRow->add_css_class("vr-list-row");
    keyField_.set_placeholder_text("KEY");
    keyField_.set_size_request(kKeyWidth, -1);
    valueField_.set_placeholder_text("value");
    valueField_.set_hexpand(true);
    for (auto* field : {&keyField_, &valueField_}) {
        field->add_css_class("vr-plain-entry");
        field->add_css_class("vr-mono");
        addRow->append(*field);
    }
    // Return in the key field adds nothing; in the value field it adds.
    valueField_.signal_activate().connect([this] { addPair(); });
    keyField_.signal_changed().connect(
        [this] { addButton_.set_sensitive(ListEditorRules::canAddPair(keyField_.get_text())); });
    addButton_.set_icon_name(SettingsSymbols::iconName("plus.circle.fill"));
    addButton_.set_has_frame(false);
    addButton_.add_css_class("vr-add");
    addButton_.set_tooltip_text("Add");
    addButton_.set_sensitive(false);
    addButton_.signal_clicked().connect([this] { addPair(); });
    addRow->append(addButton_);
    panel_.append(*addRow);
    append(panel_);
    follow(binding_, [this] { rebuild(); });
}

void SettingsKeyValueEditor::addPair() {
    auto next =
        ListEditorRules::addingPair(binding_.get(), keyField_.get_text(), valueField_.get_text());
    if (!next)
        return;
    keyField_.set_text("");
    valueField_.set_text("");
    binding_.set(*next);
    if (!binding_.changed)
        rebuild();
}

void SettingsKeyValueEditor::rebuild() {
    while (auto* child = rows_.get_first_child())
        rows_.remove(*child);
    const auto pairs = binding_.get();
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            rows_.append(*divider());
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->add_css_class("vr-list-row");
        auto* key = monoLabel(pairs[i].key, "vr-kv-key");
        key->set_size_request(kKeyWidth, -1);
        key->set_max_width_chars(1);
        row->append(*key);
        const bool masked =
            ListEditorRules::isSensitive(pairs[i].key, sensitiveKeys_) && !revealedKeys_.count(i);
        if (masked) {
            row->append(*monoLabel(ListEditorRules::kMask, "vr-hint"));
            auto* reveal = Gtk::make_managed<Gtk::Button>();
            reveal->set_icon_name(SettingsSymbols::iconName("eye"));
            reveal->set_has_frame(false);
            reveal->add_css_class("vr-add");
            reveal->set_tooltip_text("Reveal");
            reveal->signal_clicked().connect([this, i] {
                revealedKeys_.insert(i);
                rebuild();
            });
            row->append(*reveal);
        } else {
            row->append(*monoLabel(pairs[i].value, "vr-text"));
        }
        auto* spacer = Gtk::make_managed<Gtk::Box>();
        spacer->set_hexpand(true);
        row->append(*spacer);
        auto* remove = Gtk::make_managed<Gtk::Button>();
        remove->set_icon_name(SettingsSymbols::iconName("minus.circle.fill"));
        remove->set_has_frame(false);
        remove->add_css_class("vr-remove");
        remove->set_tooltip_text("Remove");
        remove->signal_clicked().connect([this, i] {
            binding_.set(SettingsText::removingAt(binding_.get(), i));
            if (!binding_.changed)
                rebuild();
        });
        row->append(*remove);
        rows_.append(*row);
    }
}

} // namespace vantorel
