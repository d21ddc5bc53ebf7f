// The shared record of which tab holds which transcript.
#include "core/claude/TranscriptClaims.h"

namespace vantorel {

// A path not yet claimed is added. When the same tab claims again, its entry stays, and only a
// proven claim changes it, so a proven claim is never lowered back to guessed.
bool TranscriptClaims::claim(const std::string& path, const std::string& tab, Proof proof) {
    std::lock_guard lock(mutex_);
    auto [it, added] = claims_.try_emplace(path, Claim{tab, proof});
    if (added || it->second.tab == tab) {
        if (proof == Proof::proven)
            it->second.proof = proof;
        return true;
    }
    // Another tab's guessed claim gives way to a proven one. A proven holder, or a guessed claim
    // against any holder, leaves the entry as it was.
    if (proof == Proof::proven && it->second.proof == Proof::guessed) {
        it->second = Claim{tab, proof};
        return true;
    }
    return false;
}

std::optional<std::string> TranscriptClaims::holder(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = claims_.find(path);
    if (it == claims_.end())
        return std::nullopt;
    return it->second.tab;
}

// holder takes the lock itself; a path nobody holds gives false.
bool TranscriptClaims::heldByOther(const std::string& path, const std::string& tab) const {
    auto held = holder(path);
    return held && *held != tab;
}

void TranscriptClaims::releaseTab(const std::string& tab) {
    std::lock_guard lock(mutex_);
    std::erase_if(claims_, [&](const auto& entry) { return entry.second.tab == tab; });
}

} // namespace vantorel
