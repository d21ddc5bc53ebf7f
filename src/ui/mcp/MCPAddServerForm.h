// The bottom drawer's add-server form: paste JSON, see the servers it holds
// and which already exist, add the new ones.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/views/MCPPasteForm.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class MCPServerRegistry;
class MCPTextEditor;

class MCPAddServerForm : public Gtk::Box {
  public:
    explicit MCPAddServerForm(MCPServerRegistry& registry);
    ~MCPAddServerForm() override;

    MCPTextEditor& editor() { return *editor_; }
    const MCPPasteForm& form() const { return form_; }
    bool isShowingSuccess() const { return showSuccess_; }
    // How many times the result area was drawn, for the tests of in-place updates.
    int timesShown() const { return timesShown_; }
    // Adds the servers not listed yet and, once their writes are over and
    // any was added, shows the note for a few seconds; names skipped are
    // listed with the reason until the text changes. The pasted text and its
    // result stay.
    void addParsedServers();

  private:
    void restyle();
    void showOutcome(const MCPPasteForm::AddOutcome& outcome);
    void scheduleShowResult();
    void showResult();
    // The names already listed and the add button, below the parsed servers.
    void showAction();
    void setShowSuccess(bool show);

    MCPServerRegistry& registry_;
    MCPPasteForm form_;
    MCPTextEditor* editor_ = nullptr;
    // The parsed servers, scrolled within the drawer's height, and below
    // them, always in view, the names already listed and the add button.
    Gtk::Box result_;
    Gtk::Box action_;
    Gtk::Box success_;
    Gtk::Label* heading_ = nullptr;
    Gtk::Label* successText_ = nullptr;
    Gtk::Image* successIcon_ = nullptr;
    Gtk::Label* skipped_ = nullptr;
    bool showSuccess_ = false;
    // The listed names the result area shows as existing.
    std::vector<std::string> shownExisting_;
    int timesShown_ = 0;
    sigc::connection successDismiss_;
    sigc::connection idle_;
    sigc::connection actionIdle_;
    ConnectionHolder connections_;
    // Lets a write that ends after this form is gone find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
