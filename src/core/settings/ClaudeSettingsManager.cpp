// Load, save (fresh read, backup, atomic write), revert and the dirty state
// of one Claude Code settings file.
#include "core/settings/ClaudeSettingsManager.h"

#include "core/mcp/ClaudeConfigFile.h"
#include "core/settings/HomeFolderRule.h"
#include "platform/FileIO.h"
#include "platform/GuardedWrite.h"
#include "platform/SupportPaths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

using json = nlohmann::json;

// The same name as a backup made in the same millisecond moves on to the next.
constexpr int kBackupNameAttempts = 1000;

std::string joinPath(const std::string& base, const std::string& relative) {
    std::string joined = base;
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    if (joined != "/")
        joined += '/';
    return joined + relative;
}

std::optional<std::vector<std::string>> stringList(const json& value) {
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::string> list;
    for (const auto& element : value) {
        if (!element.is_string())
            return std::nullopt;
        list.push_back(element.get<std::string>());
    }
    return list;
}

std::string modelOf(const json& doc) {
    const auto it = doc.find("model");
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> permissionList(const json& doc, const char* key) {
    const auto perms = doc.find("permissions");
    if (perms == doc.end() || !perms->is_object())
        return {};
    const auto it = perms->find(key);
    return it == perms->end() ? std::vector<std::string>()
                              : stringList(*it).value_or(std::vector<std::string>());
}

KeyValueList envOf(const json& doc) {
    const auto env = doc.find("env");
    if (env == doc.end() || !env->is_object())
        return {};
    KeyValueList pairs;
    // The library keeps object members sorted by their UTF-8 bytes, which is
    // code point order: upper-case letters before lower-case ones.
    for (const auto& [key, value] : env->items()) {
        if (!value.is_string())
            return {};
        pairs.push_back({key, value.get<std::string>()});
    }
    return pairs;
}

long long nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Copies the bytes beside the file under a name nobody holds yet; never
// overwrites an earlier backup. Returns the name taken.
Result<std::string> writeBackup(const std::string& path, const std::string& bytes) {
    struct stat st {};
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    const long long ms = nowMilliseconds();
    Result<void> made = makeError("no free backup name");
    for (int i = 0; i < kBackupNameAttempts; ++i) {
        const std::string name =
            path + ClaudeSettingsManager::kBackupInfix + std::to_string(ms + i);
        made = FileIO::createExclusively(name, bytes, mode);
        if (made)
            return name;
        if (errno != EEXIST)
            break;
    }
    return makeError(made.error());
}

} // namespace

ClaudeSettingsManager::ClaudeSettingsManager(ConfigEditorTarget target,
                                             const std::optional<std::string>& workingDirectory)
    : target_(target) {
    switch (target) {
    case ConfigEditorTarget::claudeGlobal:
        filePath_ = joinPath(SupportPaths::homeDirectory(), kGlobalRelativePath);
        break;
    case ConfigEditorTarget::claudeProject: {
        std::string base;
        if (workingDirectory) {
            base = *workingDirectory;
        } else {
            std::error_code ec;
            base = std::filesystem::current_path(ec).string();
        }
        projectFolder_ = base;
        filePath_ = joinPath(base, kProjectRelativePath);
        break;
    }
    case ConfigEditorTarget::vantorel:
        break;
    }
}

void ClaudeSettingsManager::setModel(const std::string& model) {
    touched_.model = true;
    if (model == model_)
        return;
    model_ = model;
    modelChanged_.emit();
}

void ClaudeSettingsManager::setAllowPermissions(const std::vector<std::string>& list) {
    if (list == allow_)
        return;
    allow_ = list;
    allowChanged_.emit();
}

void ClaudeSettingsManager::setDenyPermissions(const std::vector<std::string>& list) {
    if (list == deny_)
        return;
    deny_ = list;
    denyChanged_.emit();
}

void ClaudeSettingsManager::setEnvVars(const KeyValueList& list) {
    if (list == env_)
        return;
    env_ = list;
    envChanged_.emit();
}

void ClaudeSettingsManager::setLastError(const std::optional<std::string>& error) {
    if (error == lastError_)
        return;
    lastError_ = error;
    lastErrorChanged_.emit();
}

void ClaudeSettingsManager::setDirty(bool dirty) {
    if (dirty == isDirty_)
        return;
    isDirty_ = dirty;
    dirtyChanged_.emit();
}

void ClaudeSettingsManager::clearFields() {
    setModel({});
    setAllowPermissions({});
    setDenyPermissions({});
    setEnvVars({});
    savedState_.reset();
    touched_ = {};
    setDirty(false);
}

void ClaudeSettingsManager::takeSnapshot() {
    savedState_ = SavedState{model_, allow_, deny_, env_};
    touched_ = {};
}

bool ClaudeSettingsManager::refreshAccess() {
    std::optional<std::string> reason;
    // A cloned repository decides where its own settings file leads; the
    // user's own files (a settings file kept in a dotfiles folder) are
    // judged by the home-folder rule at save time instead.
    if (target_ == ConfigEditorTarget::claudeProject &&
        !HomeFolderRule::resolvesWithin(filePath_, projectFolder_)) {
        const std::string target = HomeFolderRule::resolvedTarget(filePath_);
        reason = "This settings file leads outside the project folder (to " +
                 HomeFolderRule::abbreviated(target.empty() ? filePath_ : target) +
                 "); it is shown read-only.";
    }
    if (reason != readOnlyReason_) {
        readOnlyReason_ = std::move(reason);
        readOnlyChanged_.emit();
    }
    return !readOnlyReason_;
}

void ClaudeSettingsManager::load() {
    refreshAccess();
    auto text = FileIO::readRegularFile(filePath_, kMaxFileBytes);
    auto doc = text ? ClaudeConfigFile::parseStrict(*text) : Result<json>(makeError(text.error()));
    if (!doc) {
        rawJSON_ = json::object();
        clearFields();
        return;
    }
    rawJSON_ = std::move(*doc);
    setModel(modelOf(rawJSON_));
    setAllowPermissions(permissionList(rawJSON_, "allow"));
    setDenyPermissions(permissionList(rawJSON_, "deny"));
    setEnvVars(envOf(rawJSON_));
    takeSnapshot();
    setDirty(false);
    setLastError(std::nullopt);
}

namespace {

// The strings of `from` that `to` lacks, in `from`'s order.
std::vector<std::string> missingFrom(const std::vector<std::string>& from,
                                     const std::vector<std::string>& to) {
    std::vector<std::string> out;
    for (const auto& item : from)
        if (std::find(to.begin(), to.end(), item) == to.end() &&
            std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(item);
    return out;
}

// The user's additions and removals laid onto the list the file holds now:
// entries another program added since our load stay.
void mergeList(json& perms, const char* key, const std::vector<std::string>& was,
               const std::vector<std::string>& now) {
    const auto added = missingFrom(now, was);
    const auto removed = missingFrom(was, now);
    if (added.empty() && removed.empty())
        return;
    const auto found = perms.find(key);
    json list = found != perms.end() && found->is_array() ? *found : json::array();
    json kept = json::array();
    for (const auto& item : list)
        if (!item.is_string() ||
            std::find(removed.begin(), removed.end(), item.get<std::string>()) == removed.end())
            kept.push_back(item);
    for (const auto& item : added)
        if (std::find(kept.begin(), kept.end(), json(item)) == kept.end())
            kept.push_back(item);
    if (kept.empty())
        perms.erase(key);
    else
        perms[key] = std::move(kept);
}

// Pairs as the file would hold them: a later pair of the same key wins.
std::map<std::string, std::string> envMap(const KeyValueList& pairs) {
    std::map<std::string, std::string> out;
    for (const auto& pair : pairs)
        out[pair.key] = pair.value;
    return out;
}

} // namespace

json ClaudeSettingsManager::applyEdits(json doc, bool allFields) const {
    // What the user started from: a file that went away is written from
    // every field again.
    const SavedState was = allFields || !savedState_ ? SavedState{} : *savedState_;
    // Choosing "inherit" (the empty model) over a value we could not show
    // is an edit too.
    const auto loadedModel = rawJSON_.find("model");
    const bool unshownModel = loadedModel != rawJSON_.end() && !loadedModel->is_string();
    if (model_ != was.model || (touched_.model && unshownModel)) {
        if (!model_.empty())
            doc["model"] = model_;
        else
            doc.erase("model");
    }
    if (allow_ != was.allow || deny_ != was.deny) {
        const auto found = doc.find("permissions");
        json perms = found != doc.end() && found->is_object() ? *found : json::object();
        mergeList(perms, "allow", was.allow, allow_);
        mergeList(perms, "deny", was.deny, deny_);
        // Other members (a mode, "ask" lists) stay; only an empty object goes.
        if (perms.empty())
            doc.erase("permissions");
        else
            doc["permissions"] = std::move(perms);
    }
    const auto before = envMap(was.env);
    const auto after = envMap(env_);
    if (before != after) {
        const auto found = doc.find("env");
        json env = found != doc.end() && found->is_object() ? *found : json::object();
        for (const auto& [key, value] : before)
            if (!after.count(key))
                env.erase(key);
        // A key the user changed takes the user's value, even when another
        // program changed it too since our load; keys the user left alone
        // keep whatever the file holds now.
        for (const auto& [key, value] : after)
            if (auto old = before.find(key); old == before.end() || old->second != value)
                env[key] = value;
        if (env.empty())
            doc.erase("env");
        else
            doc["env"] = std::move(env);
    }
    return doc;
}

void ClaudeSettingsManager::save() {
    if (filePath_.empty() || !HomeFolderRule::allowsWrite(filePath_)) {
        setLastError("Refusing to write outside home directory");
        return;
    }
    if (!refreshAccess()) {
        setLastError(*readOnlyReason_);
        return;
    }
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // Claude Code may have written the file since we loaded it: the
        // edits go onto what it holds now, never onto our older copy.
        auto seen = GuardedWrite::read(filePath_, kMaxFileBytes);
        if (!seen) {
            setLastError("Save failed: " + seen.error());
            return;
        }
        const bool exists = seen->has_value();
        json base = json::object();
        if (exists) {
            auto doc = ClaudeConfigFile::parseStrict(**seen);
            if (!doc) {
                // Overwriting it would lose whatever it holds.
                setLastError("Save failed: \"" + filePath_ + "\" " + doc.error());
                return;
            }
            base = std::move(*doc);
        }
        json next = applyEdits(std::move(base), !exists);
        std::string serialized;
        try {
            serialized = ClaudeConfigFile::serialize(next);
        } catch (const json::exception& e) {
            setLastError(std::string("Save failed: ") + e.what());
            return;
        }
        std::optional<std::string> backup;
        if (exists) {
            // Beside the file really written: a link's folder may be a
            // repository, and the copy holds whatever the file holds.
            const std::string target = FileIO::resolveWriteTarget(filePath_);
            auto made = writeBackup(target.empty() ? filePath_ : target, **seen);
            if (!made) {
                setLastError("Backup failed — save aborted: " + made.error());
                return;
            }
            backup = std::move(*made);
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), ec);
        if (beforeWriteForTest)
            beforeWriteForTest();
        const auto written = GuardedWrite::write(filePath_, *seen, serialized, 0600, kMaxFileBytes);
        // A save leaves one backup: the copy made for an attempt that starts
        // again on newer content is superseded by the next attempt's. A save
        // that fails keeps the copy it made.
        if (written.outcome == GuardedWrite::Outcome::changed && attempt + 1 < kWriteAttempts &&
            backup)
            ::unlink(backup->c_str());
        if (written.outcome == GuardedWrite::Outcome::changed)
            continue; // merge again onto the newer content
        if (written.outcome == GuardedWrite::Outcome::failed) {
            setLastError("Save failed: " + written.error);
            return;
        }
        // Every field shows what the file holds now, other programs'
        // entries included.
        setModel(modelOf(next));
        setAllowPermissions(permissionList(next, "allow"));
        setDenyPermissions(permissionList(next, "deny"));
        setEnvVars(envOf(next));
        rawJSON_ = std::move(next);
        takeSnapshot();
        setDirty(false);
        setLastError(std::nullopt);
        return;
    }
    setLastError("Save failed: \"" + filePath_ + "\" kept changing while it was written");
}

void ClaudeSettingsManager::revert() {
    if (!savedState_) {
        load();
        return;
    }
    setModel(savedState_->model);
    setAllowPermissions(savedState_->allow);
    setDenyPermissions(savedState_->deny);
    setEnvVars(savedState_->env);
    touched_ = {};
    setDirty(false);
    setLastError(std::nullopt);
}

bool ClaudeSettingsManager::fileExists() const {
    return !filePath_.empty() && FileIO::exists(filePath_);
}

std::string ClaudeSettingsManager::displayPath() const {
    return HomeFolderRule::abbreviated(filePath_);
}

} // namespace vantorel
