// User defaults as a GLib key file, rewritten atomically.
#include "platform/UserDefaults.h"

#include "base/VRLog.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>

#include <memory>

namespace vantorel {

namespace {

constexpr const char* kGroup = "Defaults";
// This is the size limit passed to the file read.
constexpr size_t kMaxBytes = 1024 * 1024;

// Absent when the key is missing or holds a value of another type.
template <class T, class Value>
std::optional<T> readValue(GKeyFile* file, const std::string& key,
                           Value (*get)(GKeyFile*, const gchar*, const gchar*, GError**)) {
    GError* error = nullptr;
    // The getter sets error for a missing group or key, or for a value it cannot parse; the
    // returned value is then ignored.
    const Value value = get(file, kGroup, key.c_str(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return static_cast<T>(value);
}

} // namespace

// If the read yields nothing, the key file stays empty; a parse failure is ignored, because no
// GError is requested.
UserDefaults::Batch::Batch() : file_(g_key_file_new(), g_key_file_free) {
    if (auto data = FileIO::readRegularFile(SupportPaths::userDefaultsPath(), kMaxBytes))
        g_key_file_load_from_data(file_.get(), data->data(), data->size(), G_KEY_FILE_NONE,
                                  nullptr);
}

std::optional<bool> UserDefaults::Batch::boolValue(const std::string& key) const {
    return readValue<bool>(file_.get(), key, g_key_file_get_boolean);
}

std::optional<int> UserDefaults::Batch::intValue(const std::string& key) const {
    return readValue<int>(file_.get(), key, g_key_file_get_integer);
}

void UserDefaults::Batch::setBool(const std::string& key, bool value) {
    g_key_file_set_boolean(file_.get(), kGroup, key.c_str(), value ? TRUE : FALSE);
}

void UserDefaults::Batch::setInt(const std::string& key, int value) {
    g_key_file_set_integer(file_.get(), kGroup, key.c_str(), value);
}

bool UserDefaults::Batch::save() const {
    gsize length = 0;
    // Serializes every group and key held, including keys this batch never touched, so a save
    // keeps them.
    gchar* data = g_key_file_to_data(file_.get(), &length, nullptr);
    const std::string text(data, length);
    g_free(data);
    // The support folder may not exist yet on the first save, so it is created before each write.
    if (const auto error = SupportPaths::ensureSupportFolder(); !error.empty()) {
        VRLog::error("Failed to save user defaults: " + error);
        return false;
    }
    if (auto written = FileIO::writeAtomically(SupportPaths::userDefaultsPath(), text); !written) {
        VRLog::error("Failed to save user defaults: " + written.error());
        return false;
    }
    return true;
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) {
    // Each static getter reads and parses the whole file again; a Batch reads it once for several
    // keys.
    return Batch().boolValue(key);
}

std::optional<int> UserDefaults::intValue(const std::string& key) {
    return Batch().intValue(key);
}

bool UserDefaults::setBool(const std::string& key, bool value) {
    // Read, set, then rewrite: other keys in the file survive because the whole file was read
    // first.
    Batch batch;
    batch.setBool(key, value);
    return batch.save();
}

bool UserDefaults::setInt(const std::string& key, int value) {
    Batch batch;
    batch.setInt(key, value);
    return batch.save();
}

} // namespace vantorel
