// Key-by-key saving of the application configuration.
#include "core/config/VantorelConfigWriter.h"

#include "base/VRLog.h"
#include "platform/GuardedWrite.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

using json = nlohmann::json;

// The file's object with the changed keys laid on; the editor's whole copy
// when the file holds nothing this version can read back.
json merged(const std::optional<std::string>& text, const json& before, const json& after) {
    json base = text ? json::parse(*text, nullptr, /*allow_exceptions=*/false) : json();
    if (!base.is_object())
        base = json::object();
    json keys = before;
    keys.update(after);
    for (const auto& [key, unused] : keys.items()) {
        const auto was = before.find(key);
        const auto now = after.find(key);
        const bool changed =
            (was == before.end()) != (now == after.end()) || (was != before.end() && *was != *now);
        if (!changed)
            continue;
        if (now == after.end())
            base.erase(key);
        else
            base[key] = *now;
    }
    return VantorelConfig::decode(base) ? base : after;
}

Result<VantorelConfig> failure(const std::string& why) {
    VRLog::error("Failed to save config: " + why);
    return makeError("Failed to save config: " + why);
}

} // namespace

Result<VantorelConfig> VantorelConfigWriter::saveChanges(const VantorelConfig& was,
                                                         const VantorelConfig& now) {
    const std::string path = VantorelConfig::configURL();
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        auto seen = GuardedWrite::read(path, kMaxConfigBytes);
        if (!seen)
            return failure(seen.error());
        std::string text;
        json next;
        try {
            next = merged(*seen, was.encode(), now.encode());
            // nlohmann's objects are ordered maps: the keys come out sorted.
            text = next.dump(2) + "\n";
        } catch (const json::exception& e) {
            return failure(e.what());
        }
        const auto written = GuardedWrite::write(path, *seen, text, 0600, kMaxConfigBytes);
        if (written.outcome == GuardedWrite::Outcome::changed)
            continue;
        if (written.outcome == GuardedWrite::Outcome::failed)
            return failure(written.error);
        return *VantorelConfig::decode(next);
    }
    return failure("\"" + path + "\" kept changing while it was written");
}

} // namespace vantorel
