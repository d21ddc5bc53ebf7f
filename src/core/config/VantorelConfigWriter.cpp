// Key-by-key saving of the application configuration.
#include "core/config/VantorelConfigWriter.h"

#include "base/VRLog.h"
#include "core/config/VantorelConfigCache.h"
#include "core/config/VantorelConfigFollower.h"
#include "platform/GuardedWrite.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace vantorel {

namespace {

using json = nlohmann::json;

// The file's object with the changed keys laid on; where that still holds a
// value this version cannot read back, all of the editor's keys, the file's
// other keys kept.
json merged(const std::optional<std::string>& text, const json& before, const json& after) {
    // A missing file (no text) and text that does not parse both end as an empty object. With
    // exceptions off, bad JSON comes back as a discarded value, which is no object either.
    json base = text ? json::parse(*text, nullptr, /*allow_exceptions=*/false) : json();
    if (!base.is_object())
        base = json::object();
    // The union of both copies' keys. A key either copy holds gets compared once.
    json keys = before;
    keys.update(after);
    for (const auto& [key, unused] : keys.items()) {
        const auto was = before.find(key);
        const auto now = after.find(key);
        // A key counts as changed when only one copy has it or both have it with different values.
        // Example: before {"a":1,"b":2} and after {"a":1,"b":3,"c":4} lay b and c onto the file,
        // and a keeps whatever the file holds now.
        const bool changed =
            (was == before.end()) != (now == after.end()) || (was != before.end() && *was != *now);
        if (!changed)
            continue;
        if (now == after.end())
            base.erase(key);
        else
            base[key] = *now;
    }
    // The merge alone is kept when the result decodes.
    if (VantorelConfig::decode(base))
        return base;
    // Otherwise every configuration key takes the editor's value, or is erased when the editor has
    // none. Keys outside keyNames() keep the file's values.
    for (const auto& key : VantorelConfig::keyNames()) {
        if (const auto now = after.find(key); now != after.end())
            base[key] = *now;
        else
            base.erase(key);
    }
    return base;
}

// The log line and the returned error carry the same text.
Result<VantorelConfig> failure(const std::string& why) {
    VRLog::error("Failed to save config: " + why);
    return makeError("Failed to save config: " + why);
}

} // namespace

Result<VantorelConfig> VantorelConfigWriter::saveChanges(const VantorelConfig& was,
                                                         const VantorelConfig& now) {
    const std::string path = VantorelConfig::configURL();
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // A file the configuration is not read from is not written either.
        if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                              static_cast<size_t>(st.st_size) > kMaxConfigBytes)
            return failure("\"" + path + "\" " + VantorelConfigCache::tooLarge() +
                           "; it was left as it is");
        auto seen = GuardedWrite::read(path, kMaxConfigBytes);
        if (!seen)
            return failure(seen.error());
        // Only existing text is checked for refusal. No file at all merges onto an empty object.
        if (*seen)
            if (auto why = VantorelConfigCache::refusal(**seen))
                return failure("\"" + path + "\" " + *why + "; it was left as it is");
        std::string text;
        json next;
        try {
            // dump() throws on strings that are not valid UTF-8, so it runs inside the try with
            // the merge.
            next = merged(*seen, was.encode(), now.encode());
            // nlohmann's objects are ordered maps: the keys come out sorted.
            text = next.dump(2) + "\n";
        } catch (const json::exception& e) {
            return failure(e.what());
        }
        // The text just read goes in as the expected content. An outcome of changed means another
        // writer got there first, and the next attempt re-reads and merges again.
        const auto written = GuardedWrite::write(path, *seen, text, 0600, kMaxConfigBytes);
        if (written.outcome == GuardedWrite::Outcome::changed)
            continue;
        if (written.outcome == GuardedWrite::Outcome::failed)
            return failure(written.error);
        // The merged object is what the file now holds. noteSaved makes loads see it at once and
        // discards a follower read begun before this save.
        VantorelConfig saved = *VantorelConfig::decode(next);
        VantorelConfigFollower::noteSaved(saved);
        return saved;
    }
    // Reached only when all kWriteAttempts writes met a changed file.
    return failure("\"" + path + "\" kept changing while it was written");
}

} // namespace vantorel
