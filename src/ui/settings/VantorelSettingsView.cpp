// Application settings editor layout; every control edits the working copy
// through VantorelSettingsModel.
#include "ui/settings/VantorelSettingsView.h"

#include "ui/settings/SettingsColorPalette.h"
#include "ui/settings/SettingsListEditor.h"
#include "ui/settings/SettingsPicker.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsTextField.h"
#include "ui/settings/SettingsToggle.h"
#include "ui/settings/SettingsWidgets.h"
#include "ui/settings/SkinSelectorView.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/image.h>
#include <gtkmm/separator.h>

namespace vantorel {

namespace {

// Empty height at the end of the column, so the last section can scroll clear of the save bar
// floating over the foot.
constexpr int kBottomSpacer = 60;

Gtk::Label* text(const std::string& content, const char* css) {
    return SettingsWidgets::label(content, css);
}

} // namespace

// A binding onto one member of the working copy.
template <typename T> struct VantorelSettingsView::Key {
    // The getter reads one member of the model's working copy through a pointer to member, and the
    // setter changes it inside model_.edit; configChanged_ is the signal the control follows to
    // reload. Both capture the view by reference, so the binding must not outlive the view.
    static SettingsBinding<T> bind(VantorelSettingsView& view, T VantorelConfig::*member) {
        return {[&view, member] { return view.model_.config().*member; },
                [&view, member](const T& value) {
                    view.model_.edit([&](VantorelConfig& c) { c.*member = value; });
                },
                &view.configChanged_};
    }
};

// The save bar's save and revert actions go straight to the model.
VantorelSettingsView::VantorelSettingsView()
    : saveBar_([this] { model_.save(); }, [this] { model_.revert(); }) {
    SettingsStyle::install();
    // The overlay, scroller, column and save bar are wired together before any section is added to
    // the column.
    SettingsWidgets::layOutEditor(*this, scroller_, column_, saveBar_);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    header->append(*text("Vantorel Settings", "vr-settings-title"));
    auto* pathRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto* folder = Gtk::make_managed<Gtk::Image>();
    folder->set_from_icon_name(SymbolIcons::iconName("folder"));
    folder->add_css_class("vr-dim-icon");
    pathRow->append(*folder);
    configPath_.add_css_class("vr-settings-path");
    SettingsWidgets::makeSelectable(configPath_);
    pathRow->append(configPath_);
    header->append(*pathRow);
    column_.append(*header);
    // Sections are appended in the order they appear on screen, from top to bottom.
    column_.append(terminalSection());
    column_.append(filesSection());
    column_.append(securitySection());
    column_.append(appearanceSection());
    column_.append(claudeInfoSection());
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_size_request(-1, kBottomSpacer);
    column_.append(*spacer);

    // A config change first emits configChanged_, so every bound control reloads, then refresh
    // updates the path labels and save bar; dirty and error changes need only the refresh.
    auto& m = model_.manager();
    connections_ += m.signalConfigChanged().connect([this](const VantorelConfig&) {
        configChanged_.emit();
        refresh();
    });
    connections_ += m.signalIsDirtyChanged().connect([this](bool) { refresh(); });
    connections_ += m.signalLastErrorChanged().connect(
        [this](const std::optional<std::string>&) { refresh(); });
    // The model's appear is called each time the view is mapped.
    signal_map().connect([this] { model_.appear(); });
    // Fills the path labels and save bar state once before the first change arrives.
    refresh();
}

Gtk::Widget& VantorelSettingsView::terminalSection() {
    auto* section = Gtk::make_managed<SettingsSection>("Terminal", std::nullopt, "apple.terminal");
    section->add(*Gtk::make_managed<SettingsPicker>(
        "Default Shell", "Shell for new sessions",
        Key<std::string>::bind(*this, &VantorelConfig::defaultShell),
        VantorelSettingsModel::shellOptions()));
    section->add(*Gtk::make_managed<SettingsSlider>(
        "Font Size", "Terminal font size",
        Key<double>::bind(*this, &VantorelConfig::terminalFontSize), 9, 24, 0.5, "%.1f", "pt"));
    // The home directory goes through the model's own text accessors rather than a raw member, but
    // still follows configChanged_ like the other controls.
    section->add(*Gtk::make_managed<SettingsTextField>(
        "Home Directory", "Default working directory",
        SettingsBinding<std::string>{[this] { return model_.homeDirectoryText(); },
                                     [this](const std::string& t) { model_.editHomeDirectory(t); },
                                     &configChanged_},
        "~/development"));
    return *section;
}

Gtk::Widget& VantorelSettingsView::filesSection() {
    auto* section = Gtk::make_managed<SettingsSection>("Files & Saving", std::nullopt, "doc");
    section->add(*Gtk::make_managed<SettingsToggle>(
        "Auto-Save", "Save markdown/JSON automatically",
        Key<bool>::bind(*this, &VantorelConfig::autoSaveMarkdown)));
    section->add(*Gtk::make_managed<SettingsSlider>(
        "Save Delay", "Seconds before auto-save",
        Key<double>::bind(*this, &VantorelConfig::autoSaveDelaySeconds), 0.5, 10, 0.5, "%.1f",
        "s"));
    section->add(*Gtk::make_managed<SettingsToggle>(
        "Clean Empty Files", "Delete empty files on tab close",
        Key<bool>::bind(*this, &VantorelConfig::deleteEmptyMarkdownOnClose)));
    return *section;
}

Gtk::Widget& VantorelSettingsView::securitySection() {
    using Strings = std::vector<std::string>;
    // Nothing checks these lists yet: the form must not promise a guard.
    auto* section =
        Gtk::make_managed<SettingsSection>("Security", "stored, not enforced", "lock.shield");
    section->add(*Gtk::make_managed<SettingsListEditor>(
        "Allowed Directories",
        "Kept in config.json only: Vantorel does not limit sessions to these paths",
        Key<Strings>::bind(*this, &VantorelConfig::allowedDirectories), "~/projects"));
    section->add(*Gtk::make_managed<SettingsListEditor>(
        "Blocked Commands", "Kept in config.json only: Vantorel does not block these commands",
        Key<Strings>::bind(*this, &VantorelConfig::blockedCommands), "rm -rf /"));
    return *section;
}

Gtk::Widget& VantorelSettingsView::appearanceSection() {
    auto* section = Gtk::make_managed<SettingsSection>("Appearance", std::nullopt, "paintpalette");
    auto* theme = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 16);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    titles->append(*text("Theme", "vr-row-label"));
    titles->append(*text("Colors, terminal palette, effects — light & dark mode", "vr-row-help"));
    theme->append(*titles);
    // The skin selector is not bound to the working copy; it talks to the skin manager itself.
    theme->append(*Gtk::make_managed<SkinSelectorView>());
    section->add(*theme);
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL);
    divider->set_opacity(0.1);
    divider->set_margin_top(8);
    divider->set_margin_bottom(8);
    section->add(*divider);
    // The palette is bound to the list of colour strings in the working copy.
    section->add(*Gtk::make_managed<SettingsColorPalette>(
        "Session Colors",
        Key<std::vector<std::string>>::bind(*this, &VantorelConfig::sessionColorPalette)));
    section->add(*text("Kept in config.json only: sessions take their colours from the theme",
                       "vr-row-help"));
    return *section;
}

Gtk::Widget& VantorelSettingsView::claudeInfoSection() {
    auto* section =
        Gtk::make_managed<SettingsSection>("Claude Integration", "read-only", "sparkles");
    // Both Claude path labels get the same style, selection and left alignment.
    for (auto* value : {&claudeConfigPath_, &claudeProjectsPath_}) {
        value->add_css_class("vr-settings-path");
        SettingsWidgets::makeSelectable(*value);
        value->set_xalign(0);
    }
    // A plain row whose control is the read-only path label.
    section->add(*Gtk::make_managed<SettingsRow>("Config Path", std::nullopt, &claudeConfigPath_));
    section->add(
        *Gtk::make_managed<SettingsRow>("Projects Path", std::nullopt, &claudeProjectsPath_));
    return *section;
}

// Rewrites all three path labels from the model and shows or hides the save bar from the dirty
// flag and the last error.
void VantorelSettingsView::refresh() {
    configPath_.set_text(VantorelSettingsModel::configPathText());
    claudeConfigPath_.set_text(model_.config().claudeConfigPath);
    claudeProjectsPath_.set_text(model_.config().claudeProjectsPath);
    saveBar_.show(model_.manager().isDirty(), model_.manager().lastError());
}

} // namespace vantorel
