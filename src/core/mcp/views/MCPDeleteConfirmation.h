// The configuration page's removal confirmation: armed only by the exact
// typed word, showing why a removal failed.
#pragma once

#include "core/mcp/MCPRemoveResult.h"
#include "core/mcp/MCPServerEntry.h"

#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class MCPDeleteConfirmation {
  public:
    static constexpr const char* kConfirmWord = "DELETE";
    using Remover = std::function<MCPRemoveResult(const std::string& id)>;

    // Opens for `entry` with an empty field and no old message.
    void open(const MCPServerEntry& entry);
    // Closes; the typed text and message stay unseen until the next open.
    void dismiss();
    void setConfirmText(const std::string& text);
    // Removes through `remove` only while armed; closes on success, keeps
    // the dialog open with the reason otherwise.
    void perform(const Remover& remove);

    bool isOpen() const { return target_.has_value(); }
    bool isArmed() const { return confirmText_ == kConfirmWord; }
    const std::optional<MCPServerEntry>& target() const { return target_; }
    const std::string& confirmText() const { return confirmText_; }
    const std::optional<std::string>& error() const { return error_; }

    // The text shown for a removal that did not happen; none for a success.
    static std::optional<std::string> message(const MCPRemoveResult& result);

    sigc::signal<void()>& signalChanged() { return changed_; }

  private:
    std::optional<MCPServerEntry> target_;
    std::string confirmText_;
    std::optional<std::string> error_;
    sigc::signal<void()> changed_;
};

} // namespace vantorel
