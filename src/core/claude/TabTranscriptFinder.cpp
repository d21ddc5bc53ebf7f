// Tying transcripts to their tab.
#include "core/claude/TabTranscriptFinder.h"

#include "core/claude/ClaudeProcessRecords.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/TranscriptClaims.h"

#include <algorithm>
#include <cctype>

namespace vantorel {

namespace {

// With no "/" the whole path counts as the name.
std::string sessionIdOfPath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.ends_with(".jsonl"))
        name.resize(name.size() - 6);
    return name;
}

} // namespace

// The by-time search skips transcripts another tab holds. The tab's own session id seeds
// sessions_, so fromProcess can recognise the CLI before any pid is known.
TabTranscriptFinder::TabTranscriptFinder(Target target, std::shared_ptr<TranscriptClaims> claims)
    : target_(std::move(target)), claims_(std::move(claims)),
      byTime_(target_.workingDirectory, target_.tabCreatedAt,
              [claims = claims_, tab = target_.tabId](const std::string& path) {
                  return claims->heldByOther(path, tab);
              }) {
    if (target_.sessionId)
        sessions_.insert(*target_.sessionId);
}

std::optional<std::string> TabTranscriptFinder::sessionIdForTab(const std::string& tabId) {
    // Only five hex groups of 8, 4, 4, 4 and 12 digits joined by "-" pass, with no other
    // characters. Upper-case digits are lowered.
    static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
    std::string id;
    size_t at = 0;
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        if (g > 0) {
            if (at >= tabId.size() || tabId[at] != '-')
                return std::nullopt;
            id += '-';
            ++at;
        }
        for (size_t n = 0; n < kGroups[g]; ++n, ++at) {
            if (at >= tabId.size() || !std::isxdigit(static_cast<unsigned char>(tabId[at])))
                return std::nullopt;
            id += static_cast<char>(std::tolower(static_cast<unsigned char>(tabId[at])));
        }
    }
    if (at != tabId.size())
        return std::nullopt;
    return id;
}

void TabTranscriptFinder::adopt(const std::string& path, bool proven) {
    // When the claim is refused, current_ and sessions_ stay unchanged.
    if (!claims_->claim(path, target_.tabId,
                        proven ? TranscriptClaims::Proof::proven : TranscriptClaims::Proof::guessed))
        return;
    current_ = path;
    sessions_.insert(sessionIdOfPath(path));
}

std::optional<std::string> TabTranscriptFinder::fromProcess() {
    const auto records = ClaudeProcessRecords::running();
    // The process already known comes first. Otherwise any process whose session is one of the
    // tab's is taken, and remembering its pid and session lets later sessions of that process
    // follow.
    auto record = std::find_if(records.begin(), records.end(),
                               [&](const auto& r) { return pid_ && r.pid == *pid_; });
    if (record == records.end())
        record = std::find_if(records.begin(), records.end(),
                              [&](const auto& r) { return sessions_.contains(r.sessionId); });
    if (record == records.end())
        return std::nullopt;
    pid_ = record->pid;
    sessions_.insert(record->sessionId);
    // An empty working directory in the record falls back to the tab's own folder.
    return ClaudeProjectLocator::transcriptPath(
        record->cwd.empty() ? target_.workingDirectory : record->cwd, record->sessionId);
}

std::optional<std::string> TabTranscriptFinder::find() {
    // A transcript taken by time alone goes to the tab the CLI names for it.
    if (current_ && claims_->heldByOther(*current_, target_.tabId))
        current_.reset();
    if (auto path = fromProcess()) {
        adopt(*path, true);
        return current_;
    }
    // A tab with its own session id never searches by time. Its own transcript is adopted only
    // while nothing else is current.
    if (target_.sessionId) {
        if (auto path = ClaudeProjectLocator::transcriptPath(target_.workingDirectory,
                                                             *target_.sessionId);
            path && !current_)
            adopt(*path, true);
        return current_;
    }
    // Once a process has been found, pid_ stays set, so guessing by time stops even if that
    // process is gone.
    if (!current_ && !pid_)
        if (auto path = byTime_.find())
            adopt(*path, false);
    return current_;
}

std::optional<std::string>
TabTranscriptFinder::newerThan(const std::string& current,
                               std::optional<std::chrono::system_clock::time_point> written) {
    auto found = find();
    if (found && *found != current)
        return found;
    // Only a tab with neither its own id nor a known process asks for a later transcript by time.
    // It is returned only when this tab's claim on it succeeded.
    if (found && !target_.sessionId && !pid_)
        if (auto later = byTime_.newerThan(current, written)) {
            adopt(*later, false);
            if (current_ == later)
                return later;
        }
    return std::nullopt;
}

} // namespace vantorel
