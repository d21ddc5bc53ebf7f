// The view of a Markdown or JSON tab: the text over a one-line command bar
// with the file name and the ":rn", ":w" and ":rm" commands.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/editor/MarkdownEditorModel.h"
#include "ui/editor/MarkdownTextView.h"
#include "ui/editor/ScopedCss.h"
#include "ui/sheets/AlertSheet.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <memory>

namespace vantorel {

class MarkdownEditorWrapper : public Gtk::Box {
  public:
    MarkdownEditorWrapper(SessionManager& sessionManager, const SessionTab& tab,
                          const std::string& sessionId, const std::string& workingDirectory);
    ~MarkdownEditorWrapper() override;

    MarkdownEditorModel& model() { return *model_; }
    MarkdownTextView& textView() { return *textView_; }
    Gtk::Entry& renameField() { return renameField_; }
    Gtk::Label& problemLabel() { return problem_; }
    AlertSheet* deleteSheet() { return deleteSheet_.get(); }
    AlertSheet* unsavedRenameSheet() { return renameSheet_.get(); }
    Gtk::Button& reloadButton() { return reload_; }
    Gtk::Button& keepMineButton() { return keepMine_; }

  private:
    void buildCommandBar();
    // The line over the text when the document cannot be saved as it stands,
    // with the reload and keep-mine choices when the file changed on disk.
    void buildNotice();
    void showProblem();
    void showDeleteConfirm();
    void dismissDeleteConfirm();
    void syncUnsavedRename();
    // Hides a sheet now and frees it once its own handlers have returned.
    static void dismiss(std::unique_ptr<AlertSheet>& sheet);
    // Runs a model call that may close this tab (and so destroy this view)
    // outside the signal that asked for it.
    void later(void (MarkdownEditorModel::*call)());

    std::unique_ptr<MarkdownEditorModel> model_; // outlives the text view below
    std::unique_ptr<MarkdownTextView> textView_;
    Gtk::Box notice_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label problem_;
    Gtk::Button reload_;
    Gtk::Button keepMine_;
    Gtk::Box rule_;
    Gtk::Box bar_{Gtk::Orientation::HORIZONTAL};
    Gtk::Stack modes_;
    Gtk::Label savedMark_;
    Gtk::Entry renameField_;
    std::unique_ptr<ScopedCss> css_;
    std::unique_ptr<AlertSheet> deleteSheet_;
    std::unique_ptr<AlertSheet> renameSheet_;
    ConnectionHolder connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
