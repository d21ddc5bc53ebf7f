// One in-memory tab of a session; never persisted.
#pragma once

#include "models/TabKind.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

struct SessionTab {
    std::string id;
    TabKind kind;
    std::string nickname;
    TimePoint createdAt;
    bool isClaudeDetected = false;
    bool isCreatedByVantorel = false;
    // Terminal-like tabs: the folder the shell starts in, and the one-line
    // notice shown in the terminal when that is not the folder asked for.
    std::optional<std::string> initialWorkingDirectory;
    std::optional<std::string> startDirectoryNotice;

    // A new tab: random id, created now, flags false, nickname by the kind's rule.
    explicit SessionTab(TabKind kind);

    friend bool operator==(const SessionTab&, const SessionTab&) = default;

    // The nickname lists, in their fixed order; empty for kinds without a list.
    static const std::vector<std::string>& nicknames(TabKind::Case kase);
    static std::string nicknameFor(const TabKind& kind);
};

} // namespace vantorel
