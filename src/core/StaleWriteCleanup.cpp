// Removal of stale temporary files beside the files we write.
#include "core/StaleWriteCleanup.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "core/settings/ClaudeSettingsManager.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string_view>

namespace vantorel {

namespace {

// The temporary name FileIO gives a write of "name": "." + name + this + six characters.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr size_t kTemporarySuffixLength = 6;

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The files of `folder` that a temporary name there belongs to, for file
// names `ours` accepts. Whether each such name is really one of ours (its
// characters, a plain file of this user, its age) FileIO decides.
std::vector<std::string> writtenIn(const std::string& folder,
                                   const std::function<bool(std::string_view)>& ours) {
    std::set<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const size_t infix = name.rfind(kTemporaryInfix);
        if (name.size() < 2 || name[0] != '.' || infix == std::string::npos || infix < 2 ||
            infix + kTemporaryInfix.size() + kTemporarySuffixLength != name.size())
            continue;
        const std::string_view base = std::string_view(name).substr(1, infix - 1);
        if (ours(base))
            files.insert(folder + "/" + std::string(base));
    }
    return {files.begin(), files.end()};
}

// Whether `base` is `prefix` and digits, then (with a counter) perhaps "-"
// and digits: the names we give backups, and no others.
bool isBackupName(std::string_view base, std::string_view prefix, bool withCounter) {
    if (base.substr(0, prefix.size()) != prefix)
        return false;
    auto digitsFrom = [&](size_t pos) {
        size_t end = pos;
        while (end < base.size() && base[end] >= '0' && base[end] <= '9')
            ++end;
        return end > pos ? end : std::string_view::npos;
    };
    size_t end = digitsFrom(prefix.size());
    if (withCounter && end != std::string_view::npos && end < base.size() && base[end] == '-')
        end = digitsFrom(end + 1);
    return end == base.size();
}

// A save's backup of a settings file is written under a temporary name
// first, beside the file really written: a link's target, or the file
// itself before it became a link.
std::vector<std::string> settingsBackups(const std::string& settingsFile) {
    std::vector<std::string> places{settingsFile};
    if (const std::string target = FileIO::resolveWriteTarget(settingsFile); target != settingsFile)
        places.push_back(target);
    std::vector<std::string> found;
    for (const auto& file : places) {
        const size_t slash = file.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string prefix = file.substr(slash + 1) + ClaudeSettingsManager::kBackupInfix;
        for (auto& backup : writtenIn(file.substr(0, slash), [&](std::string_view base) {
                 return isBackupName(base, prefix, false);
             }))
            found.push_back(std::move(backup));
    }
    return found;
}

} // namespace

std::vector<std::string>
StaleWriteCleanup::filesWeWrite(const std::vector<std::string>& sessionFolders) {
    const std::string home = SupportPaths::homeDirectory();
    const std::string globalSettings = home + "/" + ClaudeSettingsManager::kGlobalRelativePath;
    std::vector<std::string> files{
        SupportPaths::configPath(),  SupportPaths::userDefaultsPath(), SupportPaths::rankPath(),
        MCPDeactivatedStore::path(), ClaudeConfigFile::path(),         globalSettings,
    };
    // Each removal's backup of ~/.claude.json is written under a temporary name first.
    for (auto& backup : writtenIn(home, [](std::string_view base) {
             return isBackupName(base, ClaudeConfigFile::kBackupPrefix, true);
         }))
        files.push_back(std::move(backup));
    for (auto& backup : settingsBackups(globalSettings))
        files.push_back(std::move(backup));
    for (const auto& folder : std::set<std::string>(sessionFolders.begin(), sessionFolders.end())) {
        if (folder.empty())
            continue;
        const std::string settings = folder + "/" + ClaudeSettingsManager::kProjectRelativePath;
        files.push_back(settings);
        for (auto& backup : settingsBackups(settings))
            files.push_back(std::move(backup));
        // New documents are made in the session's folder; a killed save of
        // one left its temporary file beside it.
        for (auto& document : writtenIn(folder, [](std::string_view base) {
                 return endsWith(base, ".md") || endsWith(base, ".json");
             }))
            files.push_back(std::move(document));
    }
    return files;
}

void StaleWriteCleanup::run(const std::vector<std::string>& sessionFolders) {
    int removed = 0;
    for (const auto& file : filesWeWrite(sessionFolders))
        removed += FileIO::removeStaleTemporaryFiles(file, kStaleAfter);
    if (removed > 0)
        VRLog::info("Removed " + std::to_string(removed) +
                    " temporary files left by interrupted writes");
}

} // namespace vantorel
