// Reading the companion files of a settings scope.
#include "core/settings/CompanionFiles.h"

#include "core/settings/ClaudeSettingsChoices.h"
#include "core/settings/SettingsText.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>

namespace vantorel {

std::vector<CompanionFiles::Entry>
CompanionFiles::scan(ConfigEditorTarget target,
                     const std::optional<std::string>& workingDirectory) {
    std::string base;
    if (target == ConfigEditorTarget::claudeGlobal)
        base = SupportPaths::homeDirectory();
    else if (target == ConfigEditorTarget::claudeProject && workingDirectory)
        base = *workingDirectory;
    else
        return {};
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::vector<Entry> found;
    for (const auto& file : ClaudeSettingsChoices::companionFiles(target)) {
        auto text =
            FileIO::readRegularFile((base == "/" ? "" : base) + "/" + file.relativePath, kMaxBytes);
        if (!text || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr) ||
            SettingsText::trimWhitespace(*text).empty())
            continue;
        found.push_back({file.name, std::move(*text)});
    }
    return found;
}

} // namespace vantorel
