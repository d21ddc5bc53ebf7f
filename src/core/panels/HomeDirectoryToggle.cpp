// Home directory toggle of the status bar.
#include "core/panels/HomeDirectoryToggle.h"

#include "core/PathText.h"
#include "core/config/VantorelConfig.h"
#include "core/config/VantorelConfigWriter.h"

namespace vantorel::HomeDirectoryToggle {

bool isActive(const std::optional<std::string>& storedHome,
              const std::optional<std::string>& activeDirectory) {
    if (!storedHome || !activeDirectory)
        return false;
    return shortenedWithTilde(*activeDirectory) == *storedHome;
}

std::optional<std::string> toggled(const std::optional<std::string>& storedHome,
                                   const std::string& directory) {
    const std::string shortened = shortenedWithTilde(directory);
    if (storedHome && *storedHome == shortened)
        return std::nullopt;
    return shortened;
}

bool check(const std::optional<std::string>& activeDirectory) {
    return isActive(VantorelConfig::load().homeDirectory, activeDirectory);
}

bool toggle(const std::string& directory) {
    // Only this key is written, onto the file as it is at that moment.
    const VantorelConfig loaded = VantorelConfig::load();
    VantorelConfig config = loaded;
    config.homeDirectory = toggled(config.homeDirectory, directory);
    // A file that cannot be written (one left unread for its size) keeps
    // what it holds, and the button shows that.
    if (!VantorelConfigWriter::saveChanges(loaded, config))
        return isActive(loaded.homeDirectory, directory);
    return config.homeDirectory.has_value();
}

} // namespace vantorel::HomeDirectoryToggle
