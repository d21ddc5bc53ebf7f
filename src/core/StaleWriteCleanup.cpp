// Removal of stale temporary files beside the files we write.
#include "core/StaleWriteCleanup.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"
#include "core/settings/ClaudeSettingsManager.h"

namespace vantorel {

std::vector<std::string> StaleWriteCleanup::filesWeWrite() {
    return {
        SupportPaths::configPath(),
        SupportPaths::userDefaultsPath(),
        SupportPaths::rankPath(),
        MCPDeactivatedStore::path(),
        ClaudeConfigFile::path(),
        SupportPaths::homeDirectory() + "/" + ClaudeSettingsManager::kGlobalRelativePath,
    };
}

void StaleWriteCleanup::run() {
    int removed = 0;
    for (const auto& file : filesWeWrite())
        removed += FileIO::removeStaleTemporaryFiles(file, kStaleAfter);
    if (removed > 0)
        VRLog::info("Removed " + std::to_string(removed) +
                    " temporary files left by interrupted writes");
}

} // namespace vantorel
