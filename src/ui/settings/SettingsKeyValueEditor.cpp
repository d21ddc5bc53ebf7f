// Key/value editor layout and actions. Values are shown only in rows the
// user revealed; they are never logged.
#include "ui/settings/SettingsKeyValueEditor.h"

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

// Every key and value passes through BidiIsolation and is shown on one ellipsized line, so a long
// entry cannot widen its row.
Gtk::Label* monoLabel(const std::string& text, const char* css) {
    auto* label = Gtk::make_managed<Gtk::Label>(BidiIsolation::isolate(text));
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

    // The panel holds the pair rows, a divider, and then the add row, and the whole panel is drawn
    // in one themed frame.
    panel_.append(rows_);
    panel_.append(*SettingsWidgets::divider(8));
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
    hold(valueField_.signal_activate().connect([this] { addPair(); }));
    // Only the key text decides whether adding is possible; the value field plays no part in it.
    hold(keyField_.signal_changed().connect(
        [this] { addButton_.set_sensitive(ListEditorRules::canAddPair(keyField_.get_text())); }));
    SettingsWidgets::dressIconButton(addButton_, "plus.circle.fill", "vr-add", "Add");
    addButton_.set_sensitive(false);
    hold(addButton_.signal_clicked().connect([this] { addPair(); }));
    addRow->append(addButton_);
    panel_.append(*addRow);
    append(*themedPanel(panel_, ThemeColor::member(&VR::bg0),
                        ThemeColor::member(&VR::borderDefault), kPanelCornerRadius, 0.5));
    // Changes from the binding go through showList rather than rebuild, so a revert or load that
    // changes the list also hides the revealed values again.
    follow(binding_, [this] { showList(); });
}

void SettingsKeyValueEditor::showList() {
    // Revealed values are forgotten only when the list differs from the one last drawn. Redrawing
    // the same list keeps them.
    if (binding_.get() != shown_)
        revealed_.clear();
    rebuild();
}

void SettingsKeyValueEditor::addPair() {
    // addingPair returns nothing when the pair is rejected. Both fields then keep their text.
    auto next =
        ListEditorRules::addingPair(binding_.get(), keyField_.get_text(), valueField_.get_text());
    if (!next)
        return;
    keyField_.set_text("");
    valueField_.set_text("");
    binding_.set(*next);
    if (!binding_.changed)
        showList();
}

void SettingsKeyValueEditor::rebuild() {
    SettingsWidgets::clear(rows_);
    const auto pairs = binding_.get();
    // shown_ is recorded before any row is drawn, so showList compares the binding against what is
    // on screen.
    shown_ = pairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            rows_.append(*SettingsWidgets::divider(8));
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->add_css_class("vr-list-row");
        auto* key = monoLabel(pairs[i].key, "vr-kv-key");
        key->set_size_request(kKeyWidth, -1);
        // One character of maximum width keeps the label's natural width from growing with the
        // text. The key column stays at kKeyWidth and long keys are ellipsized.
        key->set_max_width_chars(1);
        row->append(*key);
        // A reveal is tied to both the key and the value. If a revealed value is edited, the new
        // pair is masked again.
        const std::pair<std::string, std::string> entry{pairs[i].key, pairs[i].value};
        // A value is masked when its key counts as sensitive and this exact pair has not been
        // revealed.
        const bool masked =
            ListEditorRules::isSensitive(pairs[i].key, sensitiveKeys_) && !revealed_.count(entry);
        if (masked) {
            row->append(*monoLabel(ListEditorRules::kMask, "vr-hint"));
            auto* reveal = SettingsWidgets::iconButton("eye", "vr-add", "Reveal");
            // Revealing calls rebuild directly, not showList. The list has not changed, and
            // revealed_ must keep the new entry.
            hold(reveal->signal_clicked().connect([this, entry] {
                revealed_.insert(entry);
                rebuild();
            }));
            row->append(*reveal);
        } else {
            row->append(*monoLabel(pairs[i].value, "vr-text"));
        }
        // The spacer takes up the free width, so the remove button always sits at the right-hand
        // end of the row.
        auto* spacer = Gtk::make_managed<Gtk::Box>();
        spacer->set_hexpand(true);
        row->append(*spacer);
        auto* remove = SettingsWidgets::iconButton("minus.circle.fill", "vr-remove", "Remove");
        // The pair is removed by its index at click time. A removal changes the list, so showList
        // forgets every reveal; for example, revealing A and then removing B masks A again.
        hold(remove->signal_clicked().connect([this, i] {
            binding_.set(SettingsText::removingAt(binding_.get(), i));
            if (!binding_.changed)
                showList();
        }));
        row->append(*remove);
        rows_.append(*row);
    }
}

} // namespace vantorel
