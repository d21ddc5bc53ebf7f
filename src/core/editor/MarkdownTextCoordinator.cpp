// The document editor's writer.
#include "core/editor/MarkdownTextCoordinator.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "platform/FileIO.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantorel {

namespace {

// Shown as the problem whenever a write found the file changed, unless the file could not be
// loaded at all; it outranks any save problem (see refreshProblem).
constexpr const char* kConflictNotice =
    "This file changed on disk since it was opened; your changes are not saved. Reload it, or "
    "keep your version.";

// Where the text stops being JSON, as "line L, column C"; nothing when it
// parses. The parser's own message quotes the text near the error, which may
// be a secret, so only the position is kept.
std::optional<std::string> jsonErrorPosition(const std::string& text) {
    try {
        // Parsing only answers whether the text is JSON; the parsed value is thrown away.
        [[maybe_unused]] const auto parsed = nlohmann::json::parse(text);
        return std::nullopt;
    } catch (const nlohmann::json::parse_error& e) {
        const size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
        const size_t line = 1 + static_cast<size_t>(std::count(
                                    text.begin(), text.begin() + static_cast<long>(at), '\n'));
        const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
        // A position on the first line has no newline before it (npos) and counts from 1: at 3
        // gives column 4. At 0 the column is 1, even when the text starts with a newline.
        const size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double: the parser gives up without a position.
        return std::string("a number out of range");
    }
}

} // namespace

// Auto-save runs save(), not saveCommand(), so a debounced write never fires onSave_ and the saved
// mark shows only for explicit saves.
MarkdownTextCoordinator::MarkdownTextCoordinator(std::string filePath, TimerScheduler& scheduler,
                                                 NotificationCenter& center)
    : filePath_(std::move(filePath)), scheduler_(scheduler),
      autoSave_(scheduler, [this] { save(); }) {
    // Every coordinator hears each save request, but handleSaveNotification acts only on its own
    // path, so one request saves every editor of that file.
    connections_ += center.observe(
        Notifications::mdEditorSave,
        [this](const NotificationCenter::Object& object) { handleSaveNotification(object); });
}

MarkdownTextCoordinator::~MarkdownTextCoordinator() {
    // The lock retry's callback captures this; disconnecting it keeps a pending retry from running
    // on a destroyed coordinator.
    lockRetry_.disconnect();
}

const DocumentFile::Loaded& MarkdownTextCoordinator::load(const std::string& initialText) {
    loaded_ = DocumentFile::loadOrCreate(filePath_, initialText);
    switch (loaded_.state) {
    case DocumentFile::Loaded::State::createFailed:
        // A failed create is only logged: onDisk_ keeps no content and the document stays
        // writable.
        VRLog::error("Failed to create new markdown file: " + loaded_.error);
        break;
    case DocumentFile::Loaded::State::unreadable:
        // Whatever the view shows here is not the file: saving it would
        // destroy the real content.
        readOnly_ = true;
        // loadProblem_ is never cleared in this file and outranks every other problem, so this
        // line stays for the editor's life.
        loadProblem_ = "Cannot edit this file (" + loaded_.error + "); it is left unchanged.";
        refreshProblem();
        VRLog::error("Failed to open markdown file " + filePath_ + ": " + loaded_.error);
        break;
    case DocumentFile::Loaded::State::loaded:
    case DocumentFile::Loaded::State::created:
        // The loaded or created text becomes the baseline that each guarded write compares the
        // disk against.
        onDisk_ = loaded_.text;
        break;
    }
    // A file that was no JSON to begin with (comments, say) has no reader
    // that a half-typed save could break.
    guardJson_ = json_ && !readOnly_ && !jsonErrorPosition(loaded_.text);
    return loaded_;
}

// The delay is stored even while disabled. Turning auto-save on starts no timer (the next
// textDidChange does), and turning it off drops a pending one.
void MarkdownTextCoordinator::setAutoSave(bool enabled, std::chrono::milliseconds delay) {
    autoSaveEnabled_ = enabled;
    autoSave_.setDelay(delay);
    if (!enabled)
        autoSave_.cancel();
}

void MarkdownTextCoordinator::textDidChange() {
    if (readOnly_ || detached_)
        return;
    // Marked unsaved even with auto-save off, so flushPending still writes the change when the tab
    // closes.
    unsaved_ = true;
    if (autoSaveEnabled_)
        autoSave_.restart();
}

// Sets the problem only on refusal; a text that parses does not clear an older save problem here,
// only a successful write does.
bool MarkdownTextCoordinator::refusesAsJson(const std::string& text) {
    if (!guardJson_)
        return false;
    const auto position = jsonErrorPosition(text);
    if (position)
        setSaveProblem("Not saved: the text is not valid JSON (" + *position + ").");
    return position.has_value();
}

bool MarkdownTextCoordinator::write(const std::string& text, const GuardedWrite::Seen& over,
                                    std::function<void()> again) {
    std::optional<ClaudeConfigLock> lock;
    if (ClaudeConfigLock::guards(filePath_)) {
        lock.emplace();
        // One attempt: this runs on the main thread, which must not wait.
        if (auto taken = lock->take(std::chrono::milliseconds(0)); !taken) {
            // A busy lock schedules a retry through waitForLock and reports false for now; any
            // other lock error ends the wait and is shown at once.
            if (taken.error() == ClaudeConfigLock::kBusyMessage)
                return waitForLock(std::move(again));
            stopWaitingForLock();
            VRLog::error("Failed to save markdown file " + filePath_ + ": " + taken.error());
            setSaveProblem("Not saved: " + taken.error());
            return false;
        }
    }
    // Reached with the lock taken or not needed, so any earlier wait is over and its retry and
    // counters are reset.
    stopWaitingForLock();
    const auto written = GuardedWrite::write(filePath_, over, text, DocumentFile::kNewFileMode,
                                             DocumentFile::kMaxEditableBytes,
                                             [&] { return !lock || lock->keepFresh(); });
    switch (written.outcome) {
    // The disk no longer holds over, so nothing is written and the conflict stays until a reload
    // or an overwrite; it is logged only when it first appears.
    case GuardedWrite::Outcome::changed:
        if (!conflict_)
            VRLog::info("Not saving " + filePath_ + ": the file changed on disk");
        setConflict(true);
        return false;
    case GuardedWrite::Outcome::failed:
        VRLog::error("Failed to save markdown file " + filePath_ + ": " + written.error);
        setSaveProblem("Not saved: " + written.error);
        return false;
    case GuardedWrite::Outcome::written:
        break;
    }
    // The written text is the new baseline; saveProblem_ is cleared before setConflict so that its
    // one refreshProblem publishes both clearings.
    onDisk_ = text;
    unsaved_ = false;
    saveProblem_.clear();
    setConflict(false);
    return true;
}

bool MarkdownTextCoordinator::waitForLock(std::function<void()> again) {
    // Only one retry is ever pending: a new request replaces the old timer.
    lockRetry_.disconnect();
    // The limit is on the summed delays, not on the number of attempts; once it is reached the
    // wait ends with the busy message as the problem.
    if (lockWaited_ >= FileLockFolder::kWaitLimit) {
        stopWaitingForLock();
        VRLog::info("Not saving " + filePath_ + ": " + ClaudeConfigLock::kBusyMessage);
        setSaveProblem(ClaudeConfigLock::kBusyMessage);
        return false;
    }
    // Each delay comes from the attempt's index, which grows until stopWaitingForLock resets it;
    // isWaitingForLock stays true while this timer is connected.
    const auto delay = FileLockFolder::retryDelay(lockAttempts_++);
    lockWaited_ += delay;
    lockRetry_ = scheduler_.runAfter(delay, std::move(again));
    return false;
}

void MarkdownTextCoordinator::stopWaitingForLock() {
    lockRetry_.disconnect();
    lockAttempts_ = 0;
    lockWaited_ = std::chrono::milliseconds(0);
}

void MarkdownTextCoordinator::sayWhileWaitingForLock() {
    if (isWaitingForLock())
        setSaveProblem(ClaudeConfigLock::kBusyMessage);
}

bool MarkdownTextCoordinator::save() {
    return saveNow(false);
}

bool MarkdownTextCoordinator::saveNow(bool announce) {
    // Reset first so that every early return leaves lastSaveSucceeded false.
    lastSaveOk_ = false;
    if (!textSource_ || readOnly_ || detached_)
        return false;
    // Read from the view on each attempt, so a retry after a lock wait writes the text as it is
    // then.
    const std::string text = textSource_();
    if (refusesAsJson(text))
        return false;
    // A file that went away is written anew; one that another program
    // changed since we read or wrote it is not written over.
    const GuardedWrite::Seen over = FileIO::isRegularFile(filePath_) ? onDisk_ : std::nullopt;
    // The retry repeats with the same announce, so an explicit save that had to wait for the lock
    // still shows the saved mark once it lands.
    lastSaveOk_ = write(text, over, [this, announce] { saveNow(announce); });
    if (lastSaveOk_ && announce && onSave_)
        onSave_();
    return lastSaveOk_;
}

void MarkdownTextCoordinator::saveCommand() {
    saveNow(true);
}

bool MarkdownTextCoordinator::reloadFromDisk() {
    if (readOnly_ || detached_)
        return false;
    // The read is capped at the editable size and must be UTF-8; on failure the text, baseline and
    // conflict stay as they were and only the problem changes.
    auto read = FileIO::readRegularFile(filePath_, DocumentFile::kMaxEditableBytes);
    if (!read || !g_utf8_validate(read->data(), static_cast<gssize>(read->size()), nullptr)) {
        setSaveProblem("Cannot reload this file (" +
                       (read ? std::string("not UTF-8 text") : read.error()) + ").");
        return false;
    }
    // Pending saves are dropped before the view is replaced, so neither the timer nor a lock retry
    // can write the discarded text afterwards.
    autoSave_.cancel();
    stopWaitingForLock();
    onDisk_ = *read;
    unsaved_ = false;
    saveProblem_.clear();
    setConflict(false);
    if (textSink_)
        textSink_(*read);
    return true;
}

bool MarkdownTextCoordinator::overwrite(bool evenInvalidJson) {
    lastSaveOk_ = false;
    if (!textSource_ || readOnly_ || detached_)
        return false;
    const std::string text = textSource_();
    if (!evenInvalidJson && refusesAsJson(text))
        return false;
    // Over what the file holds at this moment, which the user chose to
    // replace; a write landing after this read still stops it.
    auto now = GuardedWrite::read(filePath_, DocumentFile::kMaxEditableBytes);
    if (!now) {
        setSaveProblem("Not saved: " + now.error());
        return false;
    }
    autoSave_.cancel();
    // A retry keeps evenInvalidJson and reads the disk again, so it writes over whatever the file
    // holds when the lock frees.
    lastSaveOk_ = write(text, *now, [this, evenInvalidJson] { overwrite(evenInvalidJson); });
    return lastSaveOk_;
}

bool MarkdownTextCoordinator::keepMine() {
    // Unlike saveAnyway this keeps the JSON guard, so a conflict answer never writes text that
    // does not parse.
    return overwrite(false);
}

bool MarkdownTextCoordinator::saveAnyway() {
    const bool saved = overwrite(true);
    sayWhileWaitingForLock();
    return saved;
}

void MarkdownTextCoordinator::discardPending() {
    // Pending writes stop even for a read-only or detached document.
    autoSave_.cancel();
    stopWaitingForLock();
    if (readOnly_ || detached_)
        return;
    // When the reload fails, the text is still treated as dropped, so no later flush writes it.
    if (!reloadFromDisk())
        unsaved_ = false;
}

bool MarkdownTextCoordinator::flushPending() {
    // Read before the cancel, which would clear isPending.
    const bool hadUnsaved = unsaved_ || autoSave_.isPending();
    autoSave_.cancel();
    if (!hadUnsaved || readOnly_ || detached_)
        return false;
    if (!DocumentFile::exists(filePath_)) {
        setSaveProblem("Not saved: the file was removed from disk.");
        // True because the text is still not on disk.
        return true;
    }
    // A successful save leaves nothing pending; a refused or lock-waiting save returns true with
    // the reason as the problem.
    if (save())
        return false;
    sayWhileWaitingForLock();
    return true;
}

void MarkdownTextCoordinator::detach() {
    autoSave_.cancel();
    stopWaitingForLock();
    detached_ = true;
}

void MarkdownTextCoordinator::setConflict(bool conflict) {
    conflict_ = conflict;
    refreshProblem();
}

void MarkdownTextCoordinator::setSaveProblem(std::string problem) {
    saveProblem_ = std::move(problem);
    refreshProblem();
}

void MarkdownTextCoordinator::refreshProblem() {
    // Priority runs load problem, then conflict notice, then last save problem: during a conflict
    // an earlier save problem stays hidden.
    std::string problem = !loadProblem_.empty() ? loadProblem_
                          : conflict_           ? std::string(kConflictNotice)
                                                : saveProblem_;
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    problemChanged_.emit();
}

void MarkdownTextCoordinator::handleSaveNotification(const NotificationCenter::Object& object) {
    // A plain string comparison: a request naming the same file by another spelling is ignored.
    if (object && *object == filePath_)
        saveCommand();
}

} // namespace vantorel
