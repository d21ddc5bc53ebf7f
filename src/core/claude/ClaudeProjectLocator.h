// Where Claude Code keeps a working directory's transcripts, and which of
// them belongs to a newly opened tab.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

class ClaudeProjectLocator {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Claude Code cuts longer folder names and appends a hash of the path.
    static constexpr size_t kMaxDirNameLength = 200;
    // A transcript may start a little before the tab that shows it.
    static constexpr std::chrono::seconds kCreationSlack{5};

    // "~/.claude/projects", from HOME at the moment of the call.
    static std::string claudeProjectsBase();
    // Claude Code's folder name for a working directory: every character
    // outside [A-Za-z0-9] becomes "-" (non-ASCII letters too; two for a
    // character beyond the Basic Multilingual Plane), nothing is collapsed
    // or trimmed.
    static std::string claudeProjectDirName(std::string_view workingDirectory);
    // The project folder for a working directory; for names over the length
    // limit, the existing folder whose name starts with the cut name and
    // whose transcripts record that working directory (none yet: the cut
    // name, which does not exist).
    static std::string projectFolder(std::string_view workingDirectory);
    // The working directory ("cwd") the folder's transcripts record, if one
    // of them records it yet.
    static std::optional<std::string> recordedWorkingDirectory(const std::string& folder);
    // The newest ".jsonl" file (by creation) among those created no earlier
    // than tabCreatedAt less the slack or written since tabCreatedAt; equal
    // creation times keep listing order.
    // Transcripts `skip` names are passed over.
    static std::optional<std::string>
    findLatestJSONL(const std::string& folder, std::optional<TimePoint> tabCreatedAt,
                    const std::function<bool(const std::string&)>& skip = {});
    // Where Claude Code writes the transcript of a session begun in a
    // working directory; for names over the length limit, the one of that
    // name in a folder with the cut name (the session id tells it apart).
    // Nothing when that transcript does not exist (yet).
    static std::optional<std::string> transcriptPath(std::string_view workingDirectory,
                                                     const std::string& sessionId);
};

} // namespace vantorel
