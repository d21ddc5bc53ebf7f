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
constexpr size_t kMaxBytes = 1024 * 1024;

using KeyFilePtr = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

KeyFilePtr loadKeyFile() {
    KeyFilePtr file(g_key_file_new(), g_key_file_free);
    if (auto data = FileIO::readRegularFile(SupportPaths::userDefaultsPath(), kMaxBytes))
        g_key_file_load_from_data(file.get(), data->data(), data->size(), G_KEY_FILE_NONE, nullptr);
    return file;
}

// Rewrites the whole file; every key read beforehand is kept.
bool save(GKeyFile* file) {
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    const std::string text(data, length);
    g_free(data);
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

// Absent when the key is missing or holds a value of another type.
template <class T, class Value>
std::optional<T> readValue(const std::string& key,
                           Value (*get)(GKeyFile*, const gchar*, const gchar*, GError**)) {
    auto file = loadKeyFile();
    GError* error = nullptr;
    const Value value = get(file.get(), kGroup, key.c_str(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return static_cast<T>(value);
}

template <class Value>
bool writeValue(const std::string& key, void (*set)(GKeyFile*, const gchar*, const gchar*, Value),
                Value value) {
    auto file = loadKeyFile();
    set(file.get(), kGroup, key.c_str(), value);
    return save(file.get());
}

} // namespace

std::optional<bool> UserDefaults::boolValue(const std::string& key) {
    return readValue<bool>(key, g_key_file_get_boolean);
}

std::optional<int> UserDefaults::intValue(const std::string& key) {
    return readValue<int>(key, g_key_file_get_integer);
}

bool UserDefaults::setBool(const std::string& key, bool value) {
    return writeValue<gboolean>(key, g_key_file_set_boolean, value ? TRUE : FALSE);
}

bool UserDefaults::setInt(const std::string& key, int value) {
    return writeValue<gint>(key, g_key_file_set_integer, value);
}

} // namespace vantorel
