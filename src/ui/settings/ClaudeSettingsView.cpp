// Claude Code settings editor layout; it reads the companion and plugin
// lists through core classes and writes nothing itself.
#include "ui/settings/ClaudeSettingsView.h"

#include "core/BidiIsolation.h"
#include "core/settings/InstalledPlugins.h"
#include "core/settings/ProjectCommands.h"
#include "ui/settings/PermissionListEditor.h"
#include "ui/settings/SettingsKeyValueEditor.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsWidgets.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/stringlist.h>

namespace vantorel {

namespace {

// Three sizes: the width requested for the model picker, the tallest a companion file's scroller
// may grow, and the empty space below the last section.
constexpr int kPickerMaxWidth = 200;
constexpr int kCompanionMaxHeight = 200;
constexpr int kBottomSpacer = 60;

// Adds the CSS class only when one is given; a null pointer leaves the icon unstyled.
Gtk::Image* icon(const std::string& symbol, const char* css = nullptr) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(SymbolIcons::iconName(symbol));
    if (css)
        image->add_css_class(css);
    return image;
}

Gtk::Label* text(const std::string& content, const char* css, bool mono = false) {
    return SettingsWidgets::label(content, css, mono);
}

// A frameless icon-and-title button in the accent style. It is the same look buildHeader gives the
// Create File button.
Gtk::Button* accentButton(const std::string& symbol, const std::string& title) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    content->append(*icon(symbol));
    content->append(*Gtk::make_managed<Gtk::Label>(title));
    button->set_child(*content);
    button->set_has_frame(false);
    button->add_css_class("vr-accent-button");
    return button;
}

} // namespace

// Build order is the on-screen order. The editable sections go into editors_, which refreshChrome
// disables while the file is read-only. The last section shares scopeBody_: Custom Commands for a
// project, Plugins otherwise. Every signal is connected before the first rebuilds and refresh run.
ClaudeSettingsView::ClaudeSettingsView(ConfigEditorTarget target,
                                       const std::optional<std::string>& workingDirectory)
    : model_(target, workingDirectory),
      saveBar_([this] { model_.manager().save(); }, [this] { model_.manager().revert(); }) {
    SettingsStyle::install();
    SettingsWidgets::layOutEditor(*this, scroller_, column_, saveBar_);

    column_.append(buildHeader());
    errorLine_.add_css_class("vr-error");
    errorLine_.set_xalign(0);
    errorLine_.set_wrap(true);
    column_.append(errorLine_);
    readOnlyLine_.add_css_class("vr-hint");
    readOnlyLine_.set_xalign(0);
    readOnlyLine_.set_wrap(true);
    column_.append(readOnlyLine_);
    if (model_.isProject())
        column_.append(buildNotice());
    // Only these three sections are collected in editors_. The header, the companion files section
    // and the scope section stay sensitive even when the file is read-only.
    for (auto* section : {&buildModelSection(), &buildPermissionsSection(), &buildEnvSection()}) {
        editors_.push_back(section);
        column_.append(*section);
    }

    // The section sits inside extraSection_ so that rebuildExtraConfigs can hide the whole section
    // when there are no companion files.
    auto* extra = Gtk::make_managed<SettingsSection>("Other Config Files", "read-only", "doc.text");
    extra->add(extraBody_);
    extraSection_.append(*extra);
    column_.append(extraSection_);

    auto* scope =
        model_.isProject()
            ? Gtk::make_managed<SettingsSection>("Custom Commands", ".claude/commands/", "terminal")
            : Gtk::make_managed<SettingsSection>("Plugins", std::nullopt, "puzzlepiece");
    scope->add(scopeBody_);
    column_.append(*scope);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_size_request(-1, kBottomSpacer);
    column_.append(*spacer);

    auto& m = model_.manager();
    // Any change to dirty state, error, read-only state or an edited value redraws the chrome:
    // badges, lines, the save bar and, for the global scope, the plugin list.
    for (auto* signal :
         {&m.signalIsDirtyChanged(), &m.signalLastErrorChanged(), &m.signalReadOnlyChanged(),
          &m.signalModelChanged(), &m.signalAllowChanged(), &m.signalDenyChanged(),
          &m.signalEnvVarsChanged()})
        connections_ += signal->connect([this] { refreshChrome(); });
    // A model change also moves the picker to the new value. This handler is connected after the
    // chrome one, so for that signal it runs second.
    connections_ += m.signalModelChanged().connect([this] { refreshModelPicker(); });
    connections_ +=
        model_.signalExtraConfigFilesChanged().connect([this] { rebuildExtraConfigs(); });
    connections_ += model_.signalCommandsChanged().connect([this] { rebuildCommands(); });
    // Each time the view is mapped, the model is told it has appeared and the chrome is brought up
    // to date.
    signal_map().connect([this] { appear(); });
    rebuildExtraConfigs();
    rebuildCommands();
    refreshChrome();
}

void ClaudeSettingsView::appear() {
    model_.appear();
    refreshChrome();
}

Gtk::Widget& ClaudeSettingsView::buildHeader() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    titles->append(*text(model_.title(), "vr-settings-title"));
    auto* path = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    path->append(*icon("folder", "vr-dim-icon"));
    auto* pathText = text(model_.manager().displayPath(), "vr-settings-path");
    SettingsWidgets::makeSelectable(*pathText);
    path->append(*pathText);
    titles->append(*path);
    titles->set_hexpand(true);
    row->append(*titles);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    content->append(*icon("plus.circle"));
    content->append(*Gtk::make_managed<Gtk::Label>("Create File"));
    createFile_.set_child(*content);
    createFile_.set_has_frame(false);
    createFile_.add_css_class("vr-accent-button");
    createFile_.set_valign(Gtk::Align::END);
    // After the file is created and loaded, the chrome is refreshed so the Create File button and
    // the notice disappear.
    connections_ += createFile_.signal_clicked().connect([this] {
        model_.createAndLoad();
        refreshChrome();
    });
    row->append(createFile_);
    return *row;
}

// Fills the member notice_ rather than a new box, because refreshChrome shows and hides it. It is
// only added to the column for a project scope.
Gtk::Widget& ClaudeSettingsView::buildNotice() {
    notice_.add_css_class("vr-notice");
    auto* symbol = icon("doc.badge.plus", "vr-dim-icon");
    symbol->set_pixel_size(28);
    notice_.append(*symbol);
    auto* title = text("No project config found", "vr-row-label");
    title->set_xalign(0.5);
    notice_.append(*title);
    auto* hint =
        text("Create .claude.json to override global settings for this project", "vr-hint");
    hint->set_xalign(0.5);
    notice_.append(*hint);
    return notice_;
}

// Builds a new managed label on each call. Each section keeps its own pointer so that
// refreshChrome can toggle that badge alone.
Gtk::Label& ClaudeSettingsView::badge() {
    auto* label = Gtk::make_managed<Gtk::Label>("\u2197 Inherits from global settings");
    label->add_css_class("vr-badge");
    label->set_xalign(0);
    return *label;
}

// The picker's rows are the labels of modelChoices() in order, so a selected position is an index
// into that same list.
Gtk::Widget& ClaudeSettingsView::buildModelSection() {
    auto* section = Gtk::make_managed<SettingsSection>("Model", std::nullopt, "cpu");
    auto labels = Gtk::StringList::create({});
    for (const auto& choice : model_.modelChoices())
        labels->append(choice.label);
    modelPicker_.set_model(labels);
    modelPicker_.set_size_request(kPickerMaxWidth, -1);
    modelPicker_.set_hexpand(false);
    connections_ += modelPicker_.property_selected().signal_changed().connect([this] {
        const auto choices = model_.modelChoices();
        const auto index = modelPicker_.get_selected();
        // The guard skips the change that refreshModelPicker makes itself. It also skips
        // GTK_INVALID_LIST_POSITION, the largest guint, which is never below the list's size.
        if (!refreshing_ && index < choices.size())
            model_.editModel(choices[index].value);
    });
    section->add(*Gtk::make_managed<SettingsRow>("Default Model", "Claude model for this scope",
                                                 &modelPicker_));
    modelBadge_ = &badge();
    section->add(*modelBadge_);
    refreshModelPicker();
    return *section;
}

Gtk::Widget& ClaudeSettingsView::buildPermissionsSection() {
    auto* section = Gtk::make_managed<SettingsSection>("Permissions", std::nullopt, "lock.shield");
    auto& m = model_.manager();
    // The getter reads the manager's current list and the setter writes through the model. The
    // allow signal lets the editor show the list again after any change.
    section->add(*Gtk::make_managed<PermissionListEditor>(
        "Allow", "Tools and patterns Claude can use",
        SettingsBinding<std::vector<std::string>>{
            [this] { return model_.manager().allowPermissions(); },
            [this](const auto& list) { model_.editAllow(list); }, &m.signalAllowChanged()},
        ClaudeSettingsChoices::allowPresets()));
    section->add(*Gtk::make_managed<PermissionListEditor>(
        "Deny", "Tools and patterns Claude cannot use",
        SettingsBinding<std::vector<std::string>>{
            [this] { return model_.manager().denyPermissions(); },
            [this](const auto& list) { model_.editDeny(list); }, &m.signalDenyChanged()},
        ClaudeSettingsChoices::denyPresets()));
    permissionsBadge_ = &badge();
    section->add(*permissionsBadge_);
    return *section;
}

Gtk::Widget& ClaudeSettingsView::buildEnvSection() {
    auto* section =
        Gtk::make_managed<SettingsSection>("Environment Variables", std::nullopt, "terminal");
    auto* notice = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    notice->set_margin_bottom(4);
    notice->append(*icon("exclamationmark.triangle.fill", "vr-warning-icon"));
    notice->append(
        *text("These variables are available to Claude Code and MCP servers", "vr-hint"));
    section->add(*notice);
    // The same binding shape as the permission lists, here for environment pairs. The sensitive
    // keys are passed along to the editor.
    section->add(*Gtk::make_managed<SettingsKeyValueEditor>(
        "Variables",
        SettingsBinding<KeyValueList>{[this] { return model_.manager().envVars(); },
                                      [this](const auto& list) { model_.editEnv(list); },
                                      &model_.manager().signalEnvVarsChanged()},
        ClaudeSettingsChoices::sensitiveEnvKeys()));
    envBadge_ = &badge();
    section->add(*envBadge_);
    return *section;
}

// Selects the current model's position among the target's choices, or clears the selection when
// the model is not listed. refreshing_ keeps the selection handler from writing that value back as
// an edit.
void ClaudeSettingsView::refreshModelPicker() {
    refreshing_ = true;
    const auto index =
        ClaudeSettingsChoices::modelIndex(model_.manager().target(), model_.manager().model());
    modelPicker_.set_selected(index ? static_cast<guint>(*index) : GTK_INVALID_LIST_POSITION);
    refreshing_ = false;
}

void ClaudeSettingsView::refreshChrome() {
    const auto& m = model_.manager();
    const bool locked = m.isReadOnly();
    readOnlyLine_.set_visible(locked);
    // The reason is bidi-isolated before display, so right-to-left text in it cannot reorder the
    // surrounding line.
    readOnlyLine_.set_text(BidiIsolation::isolate(m.readOnlyReason().value_or("")));
    for (auto* editor : editors_)
        editor->set_sensitive(!locked);
    createFile_.set_visible(model_.showsCreateFile() && !locked);
    notice_.set_visible(model_.showsCreateFile() && !locked);
    // Each badge pointer is null until its section is built; the check lets refreshChrome run
    // before that.
    if (modelBadge_)
        modelBadge_->set_visible(model_.showsModelBadge());
    if (permissionsBadge_)
        permissionsBadge_->set_visible(model_.showsPermissionsBadge());
    if (envBadge_)
        envBadge_->set_visible(model_.showsEnvBadge());
    // The error line shows only errors the save bar does not show; the save bar itself gets the
    // dirty flag and the last error.
    const auto error = model_.errorOutsideSaveBar();
    errorLine_.set_visible(error.has_value());
    errorLine_.set_text(BidiIsolation::isolate(error.value_or("")));
    saveBar_.show(m.isDirty(), m.lastError());
    // For the global scope, every chrome refresh re-reads the plugin list, including the refresh
    // on each map and after each edit.
    if (!model_.isProject())
        rebuildPlugins();
}

// Throws away the old expanders and rebuilds one collapsed expander per file. The section is
// hidden when the list is empty.
void ClaudeSettingsView::rebuildExtraConfigs() {
    SettingsWidgets::clear(extraBody_);
    const auto& files = model_.extraConfigFiles();
    extraSection_.set_visible(!files.empty());
    for (const auto& file : files) {
        auto* expander = Gtk::make_managed<Gtk::Expander>();
        expander->set_label_widget(*text(BidiIsolation::isolate(file.name), "vr-row-label", true));
        expander->set_expanded(false);
        expander->set_margin_top(2);
        expander->set_margin_bottom(2);
        // A file marked as too large shows only the size hint in place of its text. Every other
        // file shows its content as selectable code with no wrapping.
        auto* content = file.tooLargeBytes
                            ? text(CompanionFiles::tooLargeText(*file.tooLargeBytes), "vr-hint")
                            : text(file.content, "vr-code");
        SettingsWidgets::makeSelectable(*content);
        content->set_wrap(false);
        content->set_valign(Gtk::Align::START);
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroll->set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::AUTOMATIC);
        scroll->set_max_content_height(kCompanionMaxHeight);
        // With natural height propagated, a short file takes only its own height. A longer one
        // stops at kCompanionMaxHeight and scrolls.
        scroll->set_propagate_natural_height(true);
        scroll->set_child(*content);
        expander->set_child(*scroll);
        extraBody_.append(*expander);
    }
}

// Does nothing for the global scope, where scopeBody_ belongs to rebuildPlugins. Without commands
// it shows an empty state with a create button and stops; otherwise it lists one row per command
// file, then a hint.
void ClaudeSettingsView::rebuildCommands() {
    if (!model_.isProject())
        return;
    SettingsWidgets::clear(scopeBody_);
    if (!model_.commandsExist()) {
        auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
        empty->set_margin_top(8);
        empty->set_margin_bottom(8);
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->set_halign(Gtk::Align::CENTER);
        row->append(*icon("folder.badge.plus", "vr-dim-icon"));
        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
        texts->append(*text("No custom commands found", "vr-row-label"));
        texts->append(*text("Create reusable slash commands for this project", "vr-hint"));
        row->append(*texts);
        empty->append(*row);
        auto* create = accentButton("plus.circle", "Create Command Templates");
        create->set_halign(Gtk::Align::CENTER);
        connections_ += create->signal_clicked().connect([this] {
            model_.createCommandStructure();
            refreshChrome();
        });
        empty->append(*create);
        scopeBody_.append(*empty);
        return;
    }
    // Each row shows the name that ProjectCommands derives from the file, followed by a fixed
    // ".md" tag.
    for (const auto& file : model_.commandFiles()) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row->set_margin_top(3);
        row->set_margin_bottom(3);
        row->append(*icon("chevron.right", "vr-section-icon"));
        auto* name = text(ProjectCommands::commandName(file), "vr-row-label", true);
        name->set_hexpand(true);
        row->append(*name);
        row->append(*text(".md", "vr-hint", true));
        scopeBody_.append(*row);
    }
    auto* hint = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    hint->set_margin_top(4);
    hint->append(*icon("info.circle", "vr-dim-icon"));
    hint->append(*text(ProjectCommands::hint(model_.commandFiles()), "vr-hint"));
    scopeBody_.append(*hint);
}

// Reads the installed plugins afresh on each call. A missing file shows kNoPlugins; any other
// status other than listed shows kUnreadable.
void ClaudeSettingsView::rebuildPlugins() {
    SettingsWidgets::clear(scopeBody_);
    const auto listing = InstalledPlugins::read();
    if (listing.status != InstalledPlugins::Status::listed) {
        scopeBody_.append(*text(listing.status == InstalledPlugins::Status::noFile
                                    ? InstalledPlugins::kNoPlugins
                                    : InstalledPlugins::kUnreadable,
                                "vr-hint"));
        return;
    }
    for (const auto& plugin : listing.plugins) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row->set_margin_top(2);
        row->set_margin_bottom(2);
        auto* dot = Gtk::make_managed<Gtk::Label>("\u25CF");
        dot->add_css_class("vr-teal");
        row->append(*dot);
        // The plugin name is bidi-isolated. The scope tag appears only when the plugin has a
        // scope.
        auto* name = text(BidiIsolation::isolate(plugin.name), "vr-row-label", true);
        name->set_hexpand(true);
        row->append(*name);
        if (plugin.scope)
            row->append(*text(*plugin.scope, "vr-tag"));
        scopeBody_.append(*row);
    }
}

} // namespace vantorel
