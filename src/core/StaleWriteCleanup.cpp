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

} // namespace

std::vector<std::string>
StaleWriteCleanup::filesWeWrite(const std::vector<std::string>& sessionFolders) {
    const std::string home = SupportPaths::homeDirectory();
    std::vector<std::string> files{
        SupportPaths::configPath(), SupportPaths::userDefaultsPath(),
        SupportPaths::rankPath(),   MCPDeactivatedStore::path(),
        ClaudeConfigFile::path(),   home + "/" + ClaudeSettingsManager::kGlobalRelativePath,
    };
    // Each removal's backup of ~/.claude.json is written under a temporary name first.
    for (auto& backup : writtenIn(home, [](std::string_view base) {
             return base.substr(0, std::string_view(ClaudeConfigFile::kBackupPrefix).size()) ==
                    ClaudeConfigFile::kBackupPrefix;
         }))
        files.push_back(std::move(backup));
    for (const auto& folder : std::set<std::string>(sessionFolders.begin(), sessionFolders.end())) {
        if (folder.empty())
            continue;
        files.push_back(folder + "/" + ClaudeSettingsManager::kProjectRelativePath);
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
