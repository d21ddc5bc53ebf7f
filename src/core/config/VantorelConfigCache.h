// "config.json" as every reader of the configuration gets it: parsed once per
// version of the file (a dozen places load it on the main thread, one at each
// new tab), a file too large or nested too deep left unread and untouched,
// and a damaged value set back alone, with the old text kept beside the file
// and the user told. A damaged file is judged only once it holds still:
// another program may be halfway through writing it.
#pragma once

#include "core/config/VantorelConfig.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

class VantorelConfigCache {
  public:
    // What VantorelConfig::load() returns; see there. Thread-safe: one load
    // at a time, process-wide.
    static VantorelConfig load();
    // As load(), but nothing while another program is still writing the
    // file (a damaged text that does not hold still within kSettleLimit):
    // then nothing is written or kept, and a later read judges.
    static std::optional<VantorelConfig> read();

    // Why a text is not read as "config.json" at all (too large, nested too
    // deep), as a phrase that follows the file's name; nothing when it may
    // be parsed. Writers refuse the same files.
    static std::optional<std::string> refusal(std::string_view text);
    // The phrase for a file larger than kMaxFileBytes, known from its size.
    static std::string tooLarge();

    // Where a backup of the file's text goes: beside it, named with the
    // local time, never over an existing file.
    static std::string backupPathFor(const std::string& configPath);

    // A configuration of twelve keys takes a few kilobytes; these bounds
    // keep a runaway file from freezing the window.
    static constexpr size_t kMaxFileBytes = size_t{1024} * 1024;
    static constexpr int kMaxNesting = 64;
    // File times advance in clock ticks: a file changed within this time of
    // its last read may still show the stamp it had, so its text is compared.
    static constexpr std::chrono::seconds kRecentChange{2};
    // A text that reads empty, cut short or of the wrong type is read again
    // once the file has not changed for kSettleTime; a file still changing
    // after kSettleLimit is left to the next read.
    static constexpr std::chrono::milliseconds kSettleTime{200};
    static constexpr std::chrono::milliseconds kSettleLimit{1000};
    // Backups made by this process are remembered so that one text is kept
    // once, however often another program writes it again.
    static constexpr size_t kBackupsRemembered = 32;
};

} // namespace vantorel
