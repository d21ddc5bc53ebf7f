// Loading, strict decoding, repair and atomic saving of "config.json".
#include "core/config/VantorelConfig.h"

#include "base/VRLog.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace vantorel {

namespace {

constexpr size_t kMaxConfigBytes = 16 * 1024 * 1024;

// One process-wide, non-recursive lock around load(); save() never takes it.
std::mutex& loadLock() {
    static std::mutex lock;
    return lock;
}

using json = nlohmann::json;

bool readString(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

bool readBool(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean())
        return false;
    out = it->get<bool>();
    return true;
}

// Integers are accepted for floating-point keys; booleans are not numbers here.
bool readDouble(const json& j, const char* key, double& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

bool readStrings(const json& j, const char* key, std::vector<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return false;
    std::vector<std::string> values;
    for (const auto& element : *it) {
        if (!element.is_string())
            return false;
        values.push_back(element.get<std::string>());
    }
    out = std::move(values);
    return true;
}

// Optional keys: missing and null are absent; any other type makes the file unreadable.
bool readOptionalString(const json& j, const char* key, std::optional<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

std::optional<VantorelConfig> VantorelConfig::decode(const json& j) {
    if (!j.is_object())
        return std::nullopt;
    VantorelConfig c;
    const bool ok = readStrings(j, "allowedDirectories", c.allowedDirectories) &&
                    readStrings(j, "blockedCommands", c.blockedCommands) &&
                    readString(j, "claudeConfigPath", c.claudeConfigPath) &&
                    readString(j, "claudeProjectsPath", c.claudeProjectsPath) &&
                    readBool(j, "autoSaveMarkdown", c.autoSaveMarkdown) &&
                    readDouble(j, "autoSaveDelaySeconds", c.autoSaveDelaySeconds) &&
                    readBool(j, "deleteEmptyMarkdownOnClose", c.deleteEmptyMarkdownOnClose) &&
                    readStrings(j, "sessionColorPalette", c.sessionColorPalette) &&
                    readString(j, "defaultShell", c.defaultShell) &&
                    readDouble(j, "terminalFontSize", c.terminalFontSize) &&
                    readOptionalString(j, "homeDirectory", c.homeDirectory) &&
                    readOptionalString(j, "activeSkinID", c.activeSkinID);
    if (!ok)
        return std::nullopt;
    return c;
}

json VantorelConfig::encode() const {
    json j = json::object();
    j["allowedDirectories"] = allowedDirectories;
    j["blockedCommands"] = blockedCommands;
    j["claudeConfigPath"] = claudeConfigPath;
    j["claudeProjectsPath"] = claudeProjectsPath;
    j["autoSaveMarkdown"] = autoSaveMarkdown;
    j["autoSaveDelaySeconds"] = autoSaveDelaySeconds;
    j["deleteEmptyMarkdownOnClose"] = deleteEmptyMarkdownOnClose;
    j["sessionColorPalette"] = sessionColorPalette;
    j["defaultShell"] = defaultShell;
    j["terminalFontSize"] = terminalFontSize;
    if (homeDirectory)
        j["homeDirectory"] = *homeDirectory;
    if (activeSkinID)
        j["activeSkinID"] = *activeSkinID;
    return j;
}

std::string VantorelConfig::configURL() {
    if (const auto error = SupportPaths::ensureSupportFolder(); !error.empty())
        VRLog::error("Failed to create config directory: " + error);
    return SupportPaths::configPath();
}

Result<void> VantorelConfig::save() const {
    std::string text;
    try {
        // nlohmann's objects are ordered maps: the keys come out sorted.
        text = encode().dump(2) + "\n";
    } catch (const json::exception& e) {
        VRLog::error(std::string("Failed to save config: ") + e.what());
        return makeError(std::string("Failed to save config: ") + e.what());
    }
    auto written = FileIO::writeAtomically(configURL(), text, 0600);
    if (!written) {
        VRLog::error("Failed to save config: " + written.error());
        return makeError("Failed to save config: " + written.error());
    }
    return {};
}

VantorelConfig VantorelConfig::load() {
    std::lock_guard lock(loadLock());
    const auto bytes = FileIO::readRegularFile(configURL(), kMaxConfigBytes);
    if (bytes) {
        const json parsed = json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
        if (auto config = decode(parsed)) {
            if (!config->homeDirectory) {
                config->homeDirectory = kDefaultHomeDirectory;
                (void)config->save();
            }
            return *config;
        }
    }
    VantorelConfig defaults;
    (void)defaults.save();
    return defaults;
}

} // namespace vantorel
