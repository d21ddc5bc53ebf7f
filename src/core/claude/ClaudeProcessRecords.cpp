// Reading the CLI's per-process records.
#include "core/claude/ClaudeProcessRecords.h"

#include "platform/SupportPaths.h"

#include <dirent.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace vantorel {

namespace {

std::string readSmallFile(const std::string& path) {
    // A file that cannot be opened yields empty text, which the callers then reject.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The process's start time in clock ticks (field 22 of /proc/<pid>/stat),
// which the CLI records to tell itself from a later process with its id.
std::optional<std::string> processStart(int pid) {
    const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name (field 2) may hold blanks and parentheses.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Fields 3 to 22 are read in order; a line cut short before field 22 returns nothing.
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22)
            return field;
    return std::nullopt;
}

bool isRunning(int pid, const std::optional<std::string>& recordedStart) {
    // Signal 0 only probes: success, or EPERM for a live process owned by another user, means the
    // id exists.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    if (!recordedStart)
        return true;
    const auto start = processStart(pid);
    // An unreadable stat file keeps the process counted as running; only a differing start time
    // marks the id as reused.
    return !start || *start == *recordedStart;
}

} // namespace

std::string ClaudeProcessRecords::folder() {
    return SupportPaths::homeDirectory() + "/.claude/sessions";
}

std::optional<ClaudeProcessRecords::Record> ClaudeProcessRecords::parse(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    // pid and sessionId are required, cwd and procStart optional; invalid JSON parses to a
    // discarded value and fails the object test.
    if (!j.is_object() || !j.contains("pid") || !j["pid"].is_number_integer() ||
        !j.contains("sessionId") || !j["sessionId"].is_string())
        return std::nullopt;
    Record r;
    r.pid = j["pid"].get<int>();
    r.sessionId = j["sessionId"].get<std::string>();
    if (j.contains("cwd") && j["cwd"].is_string())
        r.cwd = j["cwd"].get<std::string>();
    if (j.contains("procStart") && j["procStart"].is_string())
        r.processStart = j["procStart"].get<std::string>();
    // An empty session id counts as no record.
    if (r.sessionId.empty())
        return std::nullopt;
    return r;
}

std::vector<ClaudeProcessRecords::Record> ClaudeProcessRecords::running() {
    std::vector<Record> records;
    const std::string dir = folder();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return records;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        // Only names ending in .json count, which also skips the . and .. entries.
        if (!name.ends_with(".json"))
            continue;
        auto record = parse(readSmallFile(dir + "/" + std::string(name)));
        // Records of processes that have exited, or whose id now belongs to another process, are
        // left out; their files stay on disk.
        if (record && isRunning(record->pid, record->processStart))
            records.push_back(std::move(*record));
    }
    ::closedir(d);
    return records;
}

} // namespace vantorel
