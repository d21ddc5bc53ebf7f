// Decoding key by key, encoding and atomic saving of "config.json".
#include "core/config/VantorelConfig.h"

#include "base/VRLog.h"
#include "core/config/VantorelConfigCache.h"
#include "core/config/VantorelConfigFollower.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Each reader takes one present value; false when its JSON type is not the
// key's. Integers are accepted for floating-point keys; booleans are not
// numbers here; a list holding a non-string is the wrong type as a whole.
bool take(const json& value, std::string& out) {
    if (!value.is_string())
        return false;
    out = value.get<std::string>();
    return true;
}

bool take(const json& value, bool& out) {
    if (!value.is_boolean())
        return false;
    out = value.get<bool>();
    return true;
}

bool take(const json& value, double& out) {
    if (!value.is_number())
        return false;
    out = value.get<double>();
    return true;
}

bool take(const json& value, std::vector<std::string>& out) {
    if (!value.is_array())
        return false;
    std::vector<std::string> values;
    values.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string())
            return false;
        values.push_back(element.get<std::string>());
    }
    out = std::move(values);
    return true;
}

// Optional keys: null is absent.
bool take(const json& value, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    std::string text;
    if (!take(value, text))
        return false;
    out = std::move(text);
    return true;
}

template <auto Member> bool takeInto(const json& value, VantorelConfig& config) {
    return take(value, config.*Member);
}

// Every key of the file, with whether it must be present; the defaults are
// the member initialisers of VantorelConfig.
struct KeyRule {
    const char* name;
    bool required;
    bool (*take)(const json& value, VantorelConfig& config);
    // What the value must be, as the user is told.
    const char* kind;
};

constexpr KeyRule kKeys[] = {
    {"allowedDirectories", true, takeInto<&VantorelConfig::allowedDirectories>, "a list of text"},
    {"blockedCommands", true, takeInto<&VantorelConfig::blockedCommands>, "a list of text"},
    {"claudeConfigPath", true, takeInto<&VantorelConfig::claudeConfigPath>, "text"},
    {"claudeProjectsPath", true, takeInto<&VantorelConfig::claudeProjectsPath>, "text"},
    {"autoSaveMarkdown", true, takeInto<&VantorelConfig::autoSaveMarkdown>, "true or false"},
    {"autoSaveDelaySeconds", true, takeInto<&VantorelConfig::autoSaveDelaySeconds>, "a number"},
    {"deleteEmptyMarkdownOnClose", true, takeInto<&VantorelConfig::deleteEmptyMarkdownOnClose>,
     "true or false"},
    {"sessionColorPalette", true, takeInto<&VantorelConfig::sessionColorPalette>, "a list of text"},
    {"defaultShell", true, takeInto<&VantorelConfig::defaultShell>, "text"},
    {"terminalFontSize", true, takeInto<&VantorelConfig::terminalFontSize>, "a number"},
    {"homeDirectory", false, takeInto<&VantorelConfig::homeDirectory>, "text"},
    {"activeSkinID", false, takeInto<&VantorelConfig::activeSkinID>, "text"},
};

} // namespace

std::string VantorelConfig::expectedKind(const std::string& key) {
    for (const auto& rule : kKeys)
        if (key == rule.name)
            return rule.kind;
    return {};
}

std::vector<std::string> VantorelConfig::keyNames() {
    std::vector<std::string> names;
    for (const auto& key : kKeys)
        names.emplace_back(key.name);
    return names;
}

VantorelConfig::KeyReading VantorelConfig::decodeEachKey(const json& j) {
    KeyReading reading;
    if (!j.is_object())
        return reading;
    reading.isObject = true;
    // Absent optional keys stay absent; defaults of the rest come from the
    // initialisers.
    reading.config.homeDirectory.reset();
    reading.config.activeSkinID.reset();
    for (const auto& key : kKeys) {
        const auto it = j.find(key.name);
        if (it == j.end()) {
            if (key.required)
                reading.missing.emplace_back(key.name);
            continue;
        }
        // A reader changes its member only when it takes the value.
        if (!key.take(*it, reading.config))
            reading.wrongType.emplace_back(key.name);
    }
    // A value set back takes the key's default, which for homeDirectory is
    // a folder, not absence.
    const auto& wrong = reading.wrongType;
    if (std::find(wrong.begin(), wrong.end(), "homeDirectory") != wrong.end())
        reading.config.homeDirectory = kDefaultHomeDirectory;
    return reading;
}

std::optional<VantorelConfig> VantorelConfig::decode(const json& j) {
    auto reading = decodeEachKey(j);
    if (!reading.isObject || !reading.missing.empty() || !reading.wrongType.empty())
        return std::nullopt;
    return std::move(reading.config);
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
    // While the app runs, the file is read on a worker whenever it changes.
    if (auto current = VantorelConfigFollower::current())
        return std::move(*current);
    return VantorelConfigCache::load();
}

} // namespace vantorel
