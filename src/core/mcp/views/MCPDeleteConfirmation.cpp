// The configuration page's typed removal confirmation.
#include "core/mcp/views/MCPDeleteConfirmation.h"

namespace vantorel {

// While a removal runs, opening is ignored, so the outcome still settles the entry it was started
// for. Reopening the same entry with nothing typed and no message changes nothing and emits no
// signal.
void MCPDeleteConfirmation::open(const MCPServerEntry& entry) {
    if (removing_)
        return;
    if (target_ == entry && confirmText_.empty() && !error_)
        return;
    target_ = entry;
    confirmText_.clear();
    error_.reset();
    changed_.emit();
}

void MCPDeleteConfirmation::dismiss() {
    if (!target_ || removing_)
        return;
    target_.reset();
    changed_.emit();
}

// The signal is emitted only when the text really changes.
void MCPDeleteConfirmation::setConfirmText(const std::string& text) {
    if (text == confirmText_)
        return;
    confirmText_ = text;
    changed_.emit();
}

void MCPDeleteConfirmation::perform(const Remover& remove) {
    if (!target_ || !isArmed() || removing_)
        return;
    // The callback holds only a weak copy. If the confirmation is destroyed first, the copy
    // expires and the late outcome is dropped.
    std::weak_ptr<bool> alive = alive_;
    // A remover may answer through the callback before it returns.
    auto answered = std::make_shared<bool>(false);
    removing_ = true;
    const MCPRemoveResult result =
        remove(target_->id, [this, alive, answered](const MCPRemoveResult& outcome) {
            if (alive.expired() || *answered)
                return;
            *answered = true;
            removing_ = false;
            settle(outcome);
        });
    // The callback already answered during remove(), so the returned result is ignored.
    if (*answered)
        return;
    // A pending removal keeps the confirmation open with removing_ set. The old message is cleared
    // so only the wait shows.
    if (result.kind == MCPRemoveResult::Kind::pending) {
        error_.reset();
        changed_.emit();
        return;
    }
    *answered = true;
    removing_ = false;
    settle(result);
}

// A failure keeps the target open and shows its text; the same text as before emits nothing. A
// success (no text) closes the confirmation.
void MCPDeleteConfirmation::settle(const MCPRemoveResult& result) {
    if (auto text = message(result)) {
        if (text == error_)
            return;
        error_ = std::move(text);
    } else {
        target_.reset();
    }
    changed_.emit();
}

std::optional<std::string> MCPDeleteConfirmation::message(const MCPRemoveResult& result) {
    using Kind = MCPRemoveResult::Kind;
    // Success and pending have no text. A projectServer refusal shows the remover's own message
    // unchanged, and so does a kind outside the listed cases.
    switch (result.kind) {
    case Kind::success:
    case Kind::pending:
        return std::nullopt;
    case Kind::notFound:
        return "Server not found in config";
    case Kind::cloudServer:
        return "Cloud servers can't be removed locally";
    case Kind::aborted:
        return "Aborted: " + result.message;
    case Kind::backupFailed:
        return "Backup failed: " + result.message;
    case Kind::projectServer:
        return result.message;
    }
    return result.message;
}

} // namespace vantorel
