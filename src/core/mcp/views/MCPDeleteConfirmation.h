// The configuration page's removal confirmation: armed only by the exact
// typed word, open until the removal's outcome, showing why one failed.
#pragma once

#include "core/mcp/MCPRemoveResult.h"
#include "core/mcp/MCPServerEntry.h"

#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class MCPDeleteConfirmation {
  public:
    static constexpr const char* kConfirmWord = "DELETE";
    using RemoveDone = std::function<void(const MCPRemoveResult&)>;
    // Starts the removal of `id`: a refusal at once, or pending with the
    // outcome passed to the callback later.
    using Remover = std::function<MCPRemoveResult(const std::string& id, RemoveDone done)>;

    // Opens for `entry` with an empty field and no old message; nothing
    // while a removal runs.
    void open(const MCPServerEntry& entry);
    // Closes; the typed text and message stay unseen until the next open.
    // A removal under way keeps it open: its outcome is still to be shown.
    void dismiss();
    void setConfirmText(const std::string& text);
    // Removes through `remove` only while armed and not already removing;
    // stays open and armed until the outcome, then closes on success and
    // shows the reason otherwise.
    void perform(const Remover& remove);

    bool isOpen() const { return target_.has_value(); }
    bool isArmed() const { return confirmText_ == kConfirmWord; }
    bool isRemoving() const { return removing_; }
    const std::optional<MCPServerEntry>& target() const { return target_; }
    const std::string& confirmText() const { return confirmText_; }
    const std::optional<std::string>& error() const { return error_; }

    // The text shown for a removal that did not happen; none for a success.
    static std::optional<std::string> message(const MCPRemoveResult& result);

    sigc::signal<void()>& signalChanged() { return changed_; }

  private:
    void settle(const MCPRemoveResult& result);

    std::optional<MCPServerEntry> target_;
    bool removing_ = false;
    // Lets an outcome that arrives after this confirmation is gone find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string confirmText_;
    std::optional<std::string> error_;
    sigc::signal<void()> changed_;
};

} // namespace vantorel
