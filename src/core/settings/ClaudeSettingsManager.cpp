// Load, save (fresh read, backup, atomic write), revert and the dirty state
// of one Claude Code settings file.
#include "core/settings/ClaudeSettingsManager.h"

#include "core/mcp/ClaudeConfigFile.h"
#include "core/settings/HomeFolderRule.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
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

struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.mtimeNs =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return stamp;
}

long long nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Copies the bytes beside the file under a name nobody holds yet; never
// overwrites an earlier backup.
Result<void> writeBackup(const std::string& path, const std::string& bytes) {
    struct stat st {};
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    const long long ms = nowMilliseconds();
    Result<void> made = makeError("no free backup name");
    for (int i = 0; i < kBackupNameAttempts; ++i) {
        const std::string name =
            path + ClaudeSettingsManager::kBackupInfix + std::to_string(ms + i);
        made = FileIO::createExclusively(name, bytes, mode);
        if (made || errno != EEXIST)
            return made;
    }
    return made;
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
    touched_.allow = true;
    if (list == allow_)
        return;
    allow_ = list;
    allowChanged_.emit();
}

void ClaudeSettingsManager::setDenyPermissions(const std::vector<std::string>& list) {
    touched_.deny = true;
    if (list == deny_)
        return;
    deny_ = list;
    denyChanged_.emit();
}

void ClaudeSettingsManager::setEnvVars(const KeyValueList& list) {
    touched_.env = true;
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

json ClaudeSettingsManager::applyEdits(json doc, bool allFields) const {
    if (allFields || touched_.model) {
        if (!model_.empty())
            doc["model"] = model_;
        else
            doc.erase("model");
    }
    if (allFields || touched_.allow || touched_.deny) {
        const auto found = doc.find("permissions");
        json perms = found != doc.end() && found->is_object() ? *found : json::object();
        const auto put = [&](const char* key, const std::vector<std::string>& list, bool edit) {
            if (!edit)
                return;
            if (!list.empty())
                perms[key] = list;
            else
                perms.erase(key);
        };
        put("allow", allow_, allFields || touched_.allow);
        put("deny", deny_, allFields || touched_.deny);
        // Other members (a mode, "ask" lists) stay; only an empty object goes.
        if (perms.empty())
            doc.erase("permissions");
        else
            doc["permissions"] = std::move(perms);
    }
    if (allFields || touched_.env) {
        if (!env_.empty()) {
            json env = json::object();
            for (const auto& pair : env_)
                env[pair.key] = pair.value;
            doc["env"] = std::move(env);
        } else {
            doc.erase("env");
        }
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
        // Claude Code may have written the file since we loaded it: start
        // from what it holds now, never from our older copy.
        const FileStamp before = stampOf(filePath_);
        const bool exists = FileIO::exists(filePath_);
        json base = json::object();
        std::string original;
        if (exists) {
            auto text = FileIO::readRegularFile(filePath_, kMaxFileBytes);
            if (!text) {
                setLastError("Save failed: " + text.error());
                return;
            }
            auto doc = ClaudeConfigFile::parseStrict(*text);
            if (!doc) {
                // Overwriting it would lose whatever it holds.
                setLastError("Save failed: \"" + filePath_ + "\" " + doc.error());
                return;
            }
            original = std::move(*text);
            base = std::move(*doc);
        }
        // A file that went away is written whole again from the fields.
        json next = applyEdits(std::move(base), !exists);
        std::string serialized;
        try {
            serialized = ClaudeConfigFile::serialize(next);
        } catch (const json::exception& e) {
            setLastError(std::string("Save failed: ") + e.what());
            return;
        }
        if (exists) {
            // Beside the file really written: a link's folder may be a
            // repository, and the copy holds whatever the file holds.
            const std::string target = FileIO::resolveWriteTarget(filePath_);
            if (auto backup = writeBackup(target.empty() ? filePath_ : target, original); !backup) {
                setLastError("Backup failed — save aborted: " + backup.error());
                return;
            }
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), ec);
        if (beforeWriteForTest)
            beforeWriteForTest();
        if (stampOf(filePath_) != before)
            continue;
        if (auto written = FileIO::writeAtomically(filePath_, serialized, 0600); !written) {
            setLastError("Save failed: " + written.error());
            return;
        }
        // Fields the user left alone show what the file holds now.
        if (!touched_.model)
            setModel(modelOf(next));
        if (!touched_.allow)
            setAllowPermissions(permissionList(next, "allow"));
        if (!touched_.deny)
            setDenyPermissions(permissionList(next, "deny"));
        if (!touched_.env)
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
