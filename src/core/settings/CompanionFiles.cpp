// Reading the companion files of a settings scope.
#include "core/settings/CompanionFiles.h"

#include "core/settings/ClaudeSettingsChoices.h"
#include "core/settings/SettingsText.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>

#include <sys/stat.h>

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
    // Trailing slashes are dropped but a lone "/" stays, so "/home/me/" and "/home/me" give the
    // same paths.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::vector<Entry> found;
    for (const auto& file : ClaudeSettingsChoices::companionFiles(target)) {
        // A root base becomes empty so its files read "/x", not "//x".
        const std::string path = (base == "/" ? "" : base) + "/" + file.relativePath;
        // Left out unannounced, a large file would look like no file at all.
        if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                              static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
            // stat follows links, so a link to an oversized regular file is listed by size too;
            // its content stays empty.
            found.push_back({file.name, {}, static_cast<unsigned long long>(st.st_size)});
            continue;
        }
        auto text = FileIO::readRegularFile(path, kMaxBytes);
        // Files that cannot be read, are not valid UTF-8 or hold only white space get no entry at
        // all.
        if (!text || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr) ||
            SettingsText::trimWhitespace(*text).empty())
            continue;
        found.push_back({file.name, std::move(*text)});
    }
    return found;
}

std::string CompanionFiles::tooLargeText(unsigned long long bytes) {
    // glib allocates the size text, so it must be released with g_free once copied into the
    // result.
    gchar* size = g_format_size_full(bytes, G_FORMAT_SIZE_IEC_UNITS);
    // kMaxBytes is 4 MiB, so the limit always reads "4 MiB".
    std::string text = std::string("Not shown: this file is ") + size +
                       "; this page shows files up to " +
                       std::to_string(kMaxBytes / (1024 * 1024)) + " MiB.";
    g_free(size);
    return text;
}

} // namespace vantorel
