// The document editor view.
#include "ui/editor/MarkdownEditorWrapper.h"

#include "core/BidiIsolation.h"
#include "core/TextLimits.h"
#include "core/VR.h"
#include "core/config/VantorelConfig.h"
#include "core/editor/EditorCommand.h"
#include "ui/theme/CssColor.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

namespace vantorel {

namespace {
constexpr int kBarHeight = 32;
constexpr int kBarPadding = 22;
constexpr int kPromptGap = 6;
constexpr int kCommandGap = 16;
constexpr int kRenameFieldMaxChars = 28; // about 200 px of 12 px monospace
constexpr const char* kNormalPage = "normal";
constexpr const char* kRenamePage = "rename";
constexpr size_t kMaxProblemCharacters = 300; // of the reason in the rename question

// The label is managed, so the box it is appended to owns it.
Gtk::Label* monoLabel(const std::string& text, const char* cssClass) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class(cssClass);
    label->set_valign(Gtk::Align::CENTER);
    return label;
}

// The click connection goes into the caller's holder, so it is cut together with the wrapper's
// other connections in the destructor.
Gtk::Button* commandButton(const std::string& text, std::function<void()> action,
                           ConnectionHolder& connections) {
    auto* button = Gtk::make_managed<Gtk::Button>(text);
    button->add_css_class("flat");
    button->add_css_class("vr-editor-command");
    button->set_margin_start(kCommandGap);
    button->set_valign(Gtk::Align::CENTER);
    connections += button->signal_clicked().connect(std::move(action));
    return button;
}
} // namespace

// Auto-save is set on the model's text before load(), and the text view is only created afterwards
// from the loaded text, so it starts with the document's contents.
MarkdownEditorWrapper::MarkdownEditorWrapper(SessionManager& sessionManager, const SessionTab& tab,
                                             const std::string& sessionId,
                                             const std::string& workingDirectory)
    : Gtk::Box(Gtk::Orientation::VERTICAL),
      model_(std::make_unique<MarkdownEditorModel>(
          MarkdownEditorModel::Dependencies{sessionManager}, tab, sessionId, workingDirectory)) {
    add_css_class("vr-document-editor");
    // As the application settings stand when the tab opens.
    const auto config = VantorelConfig::load();
    model_->text().setAutoSave(config.autoSaveMarkdown,
                               AutoSaveDebounce::delayFor(config.autoSaveDelaySeconds));
    const auto& loaded = model_->load();
    textView_ = std::make_unique<MarkdownTextView>(model_->text(), loaded.text);

    // The colours are read from VR once, here. The "&" selectors confine these rules to this
    // editor.
    css_ = std::make_unique<ScopedCss>(
        *this,
        "& .vr-editor-rule { min-height: 1px; background-color: " +
            cssColor(VR::borderWeak().withAlpha(VR::borderWeak().alpha * 0.5)) +
            "; }"
            "& .vr-editor-bar { background-color: " +
            cssColor(VR::bg0().withAlpha(0.8)) +
            "; }"
            "& .vr-editor-prompt { font-family: monospace; font-size: 12px; font-weight: 500;"
            " color: " +
            cssColor(VR::teal().withAlpha(0.7)) +
            "; }"
            "& .vr-editor-name { font-family: monospace; font-size: 12px; color: " +
            cssColor(VR::text1()) +
            "; }"
            "& .vr-editor-saved { font-family: monospace; font-size: 11px; font-weight: 500;"
            " color: " +
            cssColor(VR::teal().withAlpha(0.7)) +
            "; }"
            "& .vr-editor-command { font-family: monospace; font-size: 12px; padding: 0 2px;"
            " min-height: 0; color: " +
            cssColor(VR::purple().withAlpha(0.7)) +
            "; }"
            "& .vr-editor-rename { font-family: monospace; font-size: 12px; background: none;"
            " border: none; box-shadow: none; outline: none; min-height: 0; }"
            "& .vr-editor-rename, & .vr-editor-rename text { color: " +
            cssColor(VR::text0()) +
            "; }"
            "& .vr-editor-rename text selection { color: " +
            cssColor(VR::text0()) + "; background-color: " + cssColor(VR::termSelection()) +
            "; }"
            "& .vr-editor-problem { padding: 6px 22px; color: " +
            cssColor(VR::error().withAlpha(1.0)) + "; }");

    // From top to bottom the layout is the problem notice, the text, a thin rule, then the command
    // bar.
    buildNotice();
    append(notice_);
    append(*textView_);
    rule_.add_css_class("vr-editor-rule");
    append(rule_);
    buildCommandBar();
    append(bar_);

    connections_ += model_->signalRenamingChanged().connect([this](bool renaming) {
        modes_.set_visible_child(renaming ? kRenamePage : kNormalPage);
        // Every mounted editor enters rename mode together; only the one in
        // front takes the keyboard, or a name typed for it would rename a
        // document the user does not see.
        if (renaming && get_mapped())
            renameField_.grab_focus();
    });
    // The comparison stops an echo: set_text would fire signal_changed, which calls setNewName
    // again. It also keeps the cursor in place while the user types.
    connections_ += model_->signalNewNameChanged().connect([this](const std::string& name) {
        if (renameField_.get_text().raw() != name)
            renameField_.set_text(name);
    });
    connections_ += model_->signalSavedFlashChanged().connect(
        [this](bool shown) { savedMark_.set_visible(shown); });
    connections_ += model_->text().signalProblemChanged().connect([this] { showProblem(); });
    // Both the delete question and the unsaved-rename question open and close only when the model
    // announces it.
    connections_ += model_->signalDeleteConfirmChanged().connect([this](bool shown) {
        if (shown)
            showDeleteConfirm();
        else
            dismissDeleteConfirm();
    });
    connections_ +=
        model_->signalUnsavedRenameChanged().connect([this](bool) { syncUnsavedRename(); });
}

// The connections are cut first, so no model signal reaches a wrapper that is part-way through
// destruction. The open sheets are withdrawn and deleted later, from idle.
MarkdownEditorWrapper::~MarkdownEditorWrapper() {
    connections_.clear();
    dismissDeleteConfirm();
    dismiss(renameSheet_);
    // The text view flushes into the model's coordinator: it goes first.
    // When the toolkit destroys this box first, the child is already unparented.
    if (textView_->get_parent() == this)
        remove(*textView_);
    textView_.reset();
}

// The showProblem() call at the end sets the notice's first visibility from the model's current
// state.
void MarkdownEditorWrapper::buildNotice() {
    problem_.add_css_class("vr-editor-problem");
    problem_.set_xalign(0);
    problem_.set_wrap(true);
    problem_.set_hexpand(true);
    notice_.append(problem_);
    reload_.set_label("Reload");
    keepMine_.set_label("Keep Mine");
    for (auto* button : {&reload_, &keepMine_}) {
        button->set_valign(Gtk::Align::CENTER);
        button->set_margin_end(kPromptGap);
        notice_.append(*button);
    }
    // Run from idle: reloading rewrites the text view this button sits beside.
    connections_ +=
        reload_.signal_clicked().connect([this] { later(&MarkdownEditorModel::reloadDocument); });
    connections_ +=
        keepMine_.signal_clicked().connect([this] { later(&MarkdownEditorModel::keepMyVersion); });
    showProblem();
}

// The notice is hidden while there is no problem. A problem without a conflict shows its text but
// neither button.
void MarkdownEditorWrapper::showProblem() {
    const auto& text = model_->text();
    problem_.set_text(text.problem());
    reload_.set_visible(text.hasConflict());
    keepMine_.set_visible(text.hasConflict());
    notice_.set_visible(!text.problem().empty());
}

void MarkdownEditorWrapper::buildCommandBar() {
    bar_.add_css_class("vr-editor-bar");
    bar_.set_size_request(-1, kBarHeight);
    bar_.set_margin_start(0);
    bar_.set_margin_end(0);

    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    inner->set_margin_start(kBarPadding);
    inner->set_margin_end(kBarPadding);
    inner->set_hexpand(true);
    // The prompt's spacing comes from kPromptGap; the label itself only styles and centres the
    // glyph.
    auto* prompt = monoLabel("\u276F", "vr-editor-prompt");
    prompt->set_margin_end(kPromptGap);
    inner->append(*prompt);

    auto* normal = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    // The filename is bidi-isolated, so a right-to-left name cannot reorder the text around it.
    normal->append(*monoLabel(BidiIsolation::isolate(model_->filename()), "vr-editor-name"));
    savedMark_.set_text(" saved");
    savedMark_.add_css_class("vr-editor-saved");
    savedMark_.set_visible(false);
    normal->append(savedMark_);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    normal->append(*spacer);
    // The command is copied for each iteration, so every button's lambda runs its own command.
    for (const auto& key : kEditorCommandKeys) {
        const EditorCommand command = key.command;
        normal->append(*commandButton(
            std::string(key.text), [this, command] { model_->run(command); }, connections_));
    }

    auto* rename = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    renameField_.add_css_class("vr-editor-rename");
    renameField_.set_placeholder_text("filename.md");
    renameField_.set_has_frame(false);
    renameField_.set_max_width_chars(kRenameFieldMaxChars);
    renameField_.set_valign(Gtk::Align::CENTER);
    // Each keystroke sends the field's text to the model, which keeps the new name.
    connections_ += renameField_.signal_changed().connect(
        [this] { model_->setNewName(renameField_.get_text()); });
    // Enter runs performRename from idle, not inside the entry's own signal.
    connections_ += renameField_.signal_activate().connect(
        [this] { later(&MarkdownEditorModel::performRename); });
    rename->append(renameField_);
    auto* renameSpacer = Gtk::make_managed<Gtk::Box>();
    renameSpacer->set_hexpand(true);
    rename->append(*renameSpacer);
    rename->append(*commandButton(
        "Cancel", [this] { model_->cancelRename(); }, connections_));

    // The two bar modes are stack pages named by the constants, and the normal page is shown
    // first.
    modes_.add(*normal, kNormalPage);
    modes_.add(*rename, kRenamePage);
    modes_.set_hexpand(true);
    modes_.set_visible_child(kNormalPage);
    inner->append(modes_);
    bar_.append(*inner);
}

// Nothing happens if a sheet is already open or the wrapper is not in a Gtk::Window. Closing the
// sheet by other means counts as Cancel.
void MarkdownEditorWrapper::showDeleteConfirm() {
    auto* root = dynamic_cast<Gtk::Window*>(get_root());
    if (deleteSheet_ || !root)
        return;
    using Role = AlertSheet::Role;
    // The answers only ask the model; the sheet goes when the model says
    // the question is over, never inside its own button's handler.
    deleteSheet_ = std::make_unique<AlertSheet>(
        *root, "Delete " + BidiIsolation::isolate(model_->filename()) + "?",
        "This will delete the file from disk and close the tab.",
        std::vector<AlertSheet::Answer>{
            {"Cancel", Role::cancel, [this] { model_->cancelDelete(); }},
            {"Delete", Role::destructive, [this] { later(&MarkdownEditorModel::confirmDelete); }}},
        [this] { model_->cancelDelete(); });
    deleteSheet_->present();
}

void MarkdownEditorWrapper::dismissDeleteConfirm() {
    dismiss(deleteSheet_);
}

// The sheet closes whenever the model stops asking or there is no window, and it is created only
// once while the question stands.
void MarkdownEditorWrapper::syncUnsavedRename() {
    auto* root = dynamic_cast<Gtk::Window*>(get_root());
    if (!model_->asksAboutUnsavedRename() || !root) {
        dismiss(renameSheet_);
        return;
    }
    if (renameSheet_)
        return;
    using Role = AlertSheet::Role;
    renameSheet_ = std::make_unique<AlertSheet>(
        *root, "Rename with unsaved changes?",
        prefixGraphemes(model_->text().problem(), kMaxProblemCharacters) +
            "\nSaving anyway writes your text as it is before the rename; discarding drops it.",
        std::vector<AlertSheet::Answer>{
            {"Save Anyway", Role::plain,
             [this] { later(&MarkdownEditorModel::renameSavingAnyway); }},
            {"Discard", Role::destructive,
             [this] { later(&MarkdownEditorModel::renameDiscardingText); }},
            {"Cancel", Role::cancel, [this] { model_->cancelUnsavedRename(); }}},
        [this] { model_->cancelUnsavedRename(); });
    renameSheet_->present();
}

// The sheet is withdrawn at once but deleted from idle, because dismissal can be reached from
// within the sheet's own answer handler. release() leaves the member empty, so a new sheet can be
// created straight away.
void MarkdownEditorWrapper::dismiss(std::unique_ptr<AlertSheet>& sheet) {
    if (!sheet)
        return;
    sheet->withdraw();
    Glib::signal_idle().connect_once([raw = sheet.release()] { delete raw; });
}

// The idle callback holds only a weak copy of alive_. Once that has expired, the queued model call
// is skipped instead of running on a destroyed wrapper.
void MarkdownEditorWrapper::later(void (MarkdownEditorModel::*call)()) {
    std::weak_ptr<bool> alive = alive_;
    Glib::signal_idle().connect_once([this, alive, call] {
        if (!alive.expired())
            (model_.get()->*call)();
    });
}

} // namespace vantorel
