// One server on the MCP configuration page: header, details or edit fields,
// status pill and the card's buttons. The card follows its server in place:
// its widgets stay, only what they show changes, so a status change or a
// save never replaces a button under the pointer.
#pragma once

#include "core/mcp/MCPServerSnapshot.h"
#include "core/theme/ThemeColor.h"
#include "ui/theme/ThemedFrame.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vantorel {

class IndicatorDot;
class MCPEditDraft;
class MCPStatusDot;

class MCPServerCard : public ThemedFrame {
  public:
    struct Actions {
        std::function<void()> test;
        std::function<void()> copy;
        std::function<void()> startEdit;
        std::function<void()> cancelEdit;
        std::function<void()> saveEdit;
        std::function<void()> remove;
    };

    // `draft` holds the page's edit texts; the card edits them while it is
    // the one in edit mode.
    // The card keeps the list's shared entry; it never copies its text.
    MCPServerCard(MCPServerPtr entry, MCPEditDraft& draft, Actions actions);
    MCPServerCard(const MCPServerEntry& entry, MCPEditDraft& draft, Actions actions);

    const std::string& id() const { return entry_->id; }
    // Shows `entry` (same id) and the draft's state for it; parts whose
    // content is the same stay as they are, and the same entry changes nothing.
    void update(const MCPServerPtr& entry);

    // How many times a part took new content, for the tests of in-place updates.
    int partsDrawn() const { return partsDrawn_; }

  private:
    void buildHeader();
    void buildInfoBody();
    void buildFooter();
    void showHeader();
    void showInfo();
    void showEditFields();
    void showEditError();
    void showFooter();
    ThemeColor statusColor() const;

    MCPServerPtr entry_;
    MCPEditDraft& draft_;
    Actions actions_;
    bool editing_ = false;
    Gtk::Box content_;
    Gtk::Box header_;
    Gtk::Box body_;
    Gtk::Box footer_;

    MCPStatusDot* dot_ = nullptr;
    Gtk::Label* name_ = nullptr;
    Gtk::Label* source_ = nullptr;

    Gtk::Box* info_ = nullptr;
    // The detail rows by their caption, and their values.
    std::map<std::string, std::pair<Gtk::Widget*, Gtk::Label*>> rows_;
    Gtk::Label* reason_ = nullptr;
    Gtk::Label* cloudNote_ = nullptr;
    Gtk::Label* refusal_ = nullptr;
    // Made afresh for each edit, from the draft's texts.
    Gtk::Box* editFields_ = nullptr;
    Gtk::Label* editError_ = nullptr;

    Gtk::Box* pill_ = nullptr;
    IndicatorDot* pulse_ = nullptr;
    Gtk::Label* word_ = nullptr;
    std::map<std::string, Gtk::Widget*> buttons_;
    int partsDrawn_ = 0;
};

} // namespace vantorel
