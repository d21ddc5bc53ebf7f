// The configuration page's removal confirmation, laid over the whole page:
// the user types DELETE before "Remove Server" works.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/views/MCPDeleteConfirmation.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

namespace vantorel {

class MCPServerRegistry;

class MCPDeleteOverlay : public Gtk::Box {
  public:
    // Holds both references for its whole life, so the confirmation and the registry must outlive
    // the overlay.
    MCPDeleteOverlay(MCPDeleteConfirmation& confirmation, MCPServerRegistry& registry);

    // The field, the remove button and the error label are exposed as they are; remove_ is set by
    // build() during construction.
    Gtk::Entry& field() { return field_; }
    Gtk::Button& removeButton() { return *remove_; }
    Gtk::Label& errorLabel() { return error_; }

    static constexpr const char* kRemoveLabel = "Remove Server";
    static constexpr const char* kRemovingLabel = "Removing\u2026";

  private:
    void build();
    void update();

    MCPDeleteConfirmation& confirmation_;
    MCPServerRegistry& registry_;
    Gtk::Box* dialog_ = nullptr;
    Gtk::Label title_;
    Gtk::Entry field_;
    Gtk::Label error_;
    Gtk::Button* remove_ = nullptr;
    Gtk::Button* cancel_ = nullptr;
    // The open state as of the last update(), used to find the moment of opening.
    bool wasOpen_ = false;
    ConnectionHolder connections_;
};

} // namespace vantorel
