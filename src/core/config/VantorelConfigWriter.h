// Saves the settings editor's changes into "config.json" key by key, onto
// what the file holds at that moment: the skin selector, the status bar's
// home-folder button and other windows write the same file.
#pragma once

#include "base/Result.h"
#include "core/config/VantorelConfig.h"
#include "core/config/VantorelConfigCache.h"

namespace vantorel {

class VantorelConfigWriter {
  public:
    // Writes every key whose value differs between `was` (the copy last
    // loaded or saved) and `now`; keys the editor left alone keep what the
    // file holds. A change by another writer during the write starts the
    // merge again on the newer file. Returns the configuration now on disk.
    static Result<VantorelConfig> saveChanges(const VantorelConfig& was, const VantorelConfig& now);

    // Another writer changing the file during each of these gives up.
    static constexpr int kWriteAttempts = 3;
    static constexpr size_t kMaxConfigBytes = VantorelConfigCache::kMaxFileBytes;
};

} // namespace vantorel
