// The MCP configuration page's last section: paste JSON, see what it holds,
// add the servers it defines to the global Claude Code file.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/views/MCPPasteForm.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

namespace vantorel {

class MCPServerRegistry;
class MCPTextEditor;

class MCPAddServerSection : public Gtk::Box {
  public:
    explicit MCPAddServerSection(MCPServerRegistry& registry);
    ~MCPAddServerSection() override;

    MCPTextEditor& editor() { return *editor_; }
    const MCPPasteForm& form() const { return form_; }
    // Adds the parsed servers and, once the writes are over, says what was
    // skipped; the box empties only when every pasted server is saved.
    void addParsedServers();

    static constexpr const char* kWrapHint = R"(Wrap in name: { "my-server": { ... } })";

  private:
    void restyle();
    void scheduleShowResult();
    void showResult();
    void appendSkipped();

    MCPServerRegistry& registry_;
    MCPPasteForm form_;
    MCPTextEditor* editor_ = nullptr;
    Gtk::Label* title_ = nullptr;
    Gtk::Label* subtitle_ = nullptr;
    Gtk::Box result_;
    // What the last add skipped and why; shown until the text changes.
    std::string skipped_;
    ConnectionHolder connections_;
    sigc::connection idle_;
    // Lets a write that ends after this section is gone find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
