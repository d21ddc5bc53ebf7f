// Per-tick reading of the subagent transcripts.
#include "core/claude/SubagentTracker.h"

#include "core/claude/UnicodeText.h"

#include <nlohmann/json.hpp>
#include <platform/FileIO.h>

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace vantorel {

namespace {

constexpr std::string_view kExtension = ".jsonl";
constexpr size_t kMaxMetaBytes = 1 << 20;

// Nothing when the folder cannot be listed (there are no subagents yet).
std::optional<std::vector<std::string>> listTranscripts(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (SubagentTracker::isSubagentTranscript(name))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

} // namespace

bool SubagentTracker::isSubagentTranscript(const std::string& name) {
    return name.size() > kExtension.size() && name.ends_with(kExtension) &&
           !name.starts_with("agent-acompact-");
}

const std::vector<std::string>* SubagentTracker::transcriptNames() {
    // A folder's time stamp comes from a coarse clock: two changes close
    // together may share one, so only a stamp already old when the folder
    // was read vouches for the listing.
    constexpr int64_t kSettledNs = 1'000'000'000;
    struct stat st;
    if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        listing_.reset();
        return nullptr;
    }
    const int64_t mtimeNs =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (listing_ && listing_->settled && listing_->device == st.st_dev &&
        listing_->inode == st.st_ino && listing_->mtimeNs == mtimeNs)
        return &listing_->names;
    auto names = listTranscripts(folder_);
    if (!names) {
        listing_.reset();
        return nullptr;
    }
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    listing_ = Listing{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), mtimeNs,
                       nowNs - mtimeNs > kSettledNs, std::move(*names)};
    return &listing_->names;
}

const std::string& SubagentTracker::agentType(Follow& follow) {
    const std::string& path = follow.metaPath;
    struct stat st;
    Meta& meta = follow.meta;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        meta = Meta{};
        return meta.agentType;
    }
    int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (meta.known && meta.mtimeNs == mtimeNs && meta.size == st.st_size && meta.inode == st.st_ino)
        return meta.agentType;
    meta = Meta{true, mtimeNs, static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_ino),
                "agent"};
    if (auto text = FileIO::readRegularFile(path, kMaxMetaBytes)) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) {
            auto t = json.find("agentType");
            if (t != json.end() && t->is_string())
                meta.agentType = t->get<std::string>();
        }
    }
    return meta.agentType;
}

bool SubagentTracker::poll(TimePoint now) {
    anyRunning_ = false;
    const auto* names = transcriptNames();
    if (!names)
        return false;

    // Built over the list of the poll before last, whose strings keep their
    // room: a quiet tick allocates nothing. The reader's callbacks find the
    // entry being read in reading_, so they fit in std::function as they are.
    const TailReader::LineHandler onLine = [this](std::string_view line, size_t capacity) {
        applyLine(line, capacity, *reading_.info, *reading_.follow, reading_.now);
        // Applied: the record's views are not read again before the next parse.
        parser_.releaseLongLineRoom();
    };
    const TailReader::TailCheck whole = [this](std::string_view line, size_t capacity) {
        return parser_.isCompleteObject(line, capacity);
    };
    size_t count = 0;
    for (const std::string& name : *names) {
        const std::string_view id(name.data(), name.size() - kExtension.size());
        auto at = follows_.find(id);
        if (at == follows_.end())
            at = follows_.emplace(std::string(id), Follow{}).first;
        const std::string& key = at->first;
        Follow& follow = at->second;
        if (!follow.reader) {
            follow.reader = std::make_unique<TailReader>(folder_ + "/" + name);
            follow.metaPath = folder_ + "/" + key + ".meta.json";
        }
        // The type file can be rewritten at any moment, also while the
        // subagent is quiet: it is looked at on every tick.
        const std::string& type = agentType(follow);

        if (building_.size() == count)
            building_.emplace_back();
        ClaudeSessionState::SubagentInfo& info = building_[count];
        auto previous = std::find_if(published_.begin(), published_.end(),
                                     [&](const auto& s) { return s.id == id; });
        if (previous != published_.end())
            info = *previous;
        else
            info = ClaudeSessionState::SubagentInfo{
                key, type, {}, ClaudeSessionState::Status::thinking(), 0, 0, now};
        info.agentType = type;

        // A transcript written anew is another run of the subagent.
        reading_ = Reading{&info, &follow, &key, now};
        follow.reader->setOnRestart([this] {
            Follow& f = *reading_.follow;
            *reading_.info = ClaudeSessionState::SubagentInfo{
                *reading_.id, f.meta.agentType, {}, ClaudeSessionState::Status::thinking(), 0, 0,
                reading_.now};
            f.usage.reset();
            f.answered = f.ended = false;
            f.openToolCalls = 0;
        });
        auto outcome = follow.reader->poll(onLine, whole);
        follow.reader->setOnRestart({});
        reading_ = Reading{};
        if (outcome == TailReader::Outcome::Unreadable)
            continue;
        const bool quiet = outcome == TailReader::Outcome::Unchanged;
        const bool toolRuns = follow.openToolCalls > 0;
        if (quiet && !toolRuns && now - info.lastActivity > kIdleAfter)
            info.status = ClaudeSessionState::Status::done();
        // Records of one answer arrive block by block: an answer is final
        // only once a poll finds nothing after it.
        if (follow.answered && quiet)
            follow.ended = true;
        // File times are the real clock's, whatever clock the caller keeps.
        const bool recent =
            std::chrono::system_clock::now() - follow.reader->lastModified() < kRunningQuietLimit;
        if (!follow.ended && (recent || toolRuns))
            anyRunning_ = true;
        ++count;
    }
    if (std::equal(building_.begin(), building_.begin() + static_cast<std::ptrdiff_t>(count),
                   published_.begin(), published_.end()))
        return false;
    building_.resize(count);
    std::swap(building_, published_);
    return true;
}

void SubagentTracker::countOpenToolCalls(const TranscriptRecord& r, Follow& follow) {
    using Kind = TranscriptRecord::Item::Kind;
    if (r.isAssistant()) {
        for (const auto& item : r.items)
            if (item.kind == Kind::ToolUse)
                ++follow.openToolCalls;
        return;
    }
    if (!r.isUser() || r.isMeta)
        return;
    if (!r.contentIsObjectArray || !r.hasToolResult()) {
        // A new prompt: whatever was left unanswered was abandoned.
        follow.openToolCalls = 0;
        return;
    }
    for (const auto& item : r.items)
        if (item.kind == Kind::ToolResult && follow.openToolCalls > 0)
            --follow.openToolCalls;
}

void SubagentTracker::applyLine(std::string_view line, size_t capacity,
                                ClaudeSessionState::SubagentInfo& info, Follow& follow,
                                TimePoint now) {
    TranscriptRecord& r = record_;
    if (!parser_.parse(line, capacity, r) || !r.hasMessage || !r.isConversationKind())
        return;
    if (r.isUser() && !r.isMeta && info.prompt.empty() && r.contentString)
        info.prompt = UnicodeText::firstGraphemes(*r.contentString, kPromptGraphemes);
    if (r.hasUsage && r.outputTokens) {
        auto delta = follow.usage.count(r);
        info.outputTokens = saturatingAdd(info.outputTokens, delta.output);
    }
    if (r.isAssistant()) {
        info.lastActivity = now;
        if (!r.contentIsObjectArray)
            return;
        if (r.hasToolUse())
            info.toolCallCount = saturatingAdd(info.toolCallCount, 1);
    }
    countOpenToolCalls(r, follow);
    auto status = TranscriptRecordInterpreter::statusFor(r, true);
    if (status)
        info.status = *status;
    if (r.isUser() && r.isMeta)
        return;
    const bool answer = r.isAssistant() && !r.hasToolUse() && status &&
                        (status->kind() == ClaudeSessionState::Status::Kind::Writing ||
                         status->kind() == ClaudeSessionState::Status::Kind::Done);
    follow.answered = answer;
    follow.ended = answer && status->kind() == ClaudeSessionState::Status::Kind::Done;
}

} // namespace vantorel
