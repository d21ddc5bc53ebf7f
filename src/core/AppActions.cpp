// Menu-action flags and the vantorel:// URL handler.
#include "core/AppActions.h"

#include "base/VRLog.h"
#include "core/terminal/TypedText.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>

#include <cstring>
#include <pwd.h>

namespace vantorel {

void AppActions::set(Flag flag, bool value) {
    bool& stored = flags_[static_cast<int>(flag)];
    if (stored == value)
        return;
    stored = value;
    flagChanged_.emit(flag, value);
}

void AppActions::setOpenAtPath(std::optional<std::string> path) {
    if (openAtPath_ == path)
        return;
    openAtPath_ = std::move(path);
    openAtPathChanged_.emit(openAtPath_);
}

namespace {

// "~" and "~/x" are the current user's home; "~name/x" that user's home.
std::string expandHomePrefix(const std::string& value) {
    if (value.empty() || value[0] != '~')
        return value;
    const auto slash = value.find('/');
    const std::string user =
        value.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : value.substr(slash);
    if (user.empty())
        return SupportPaths::homeDirectory() + rest;
    if (const passwd* pw = getpwnam(user.c_str()); pw && pw->pw_dir)
        return pw->pw_dir + rest;
    return value;
}

// The decoded value of the first "path" query item, if it has one.
std::optional<std::string> firstPathItem(const char* query) {
    if (!query)
        return std::nullopt;
    std::optional<std::string> found;
    gchar** pairs = g_strsplit(query, "&", -1);
    for (gchar** p = pairs; *p && !found; ++p) {
        const char* eq = std::strchr(*p, '=');
        const std::string rawName =
            eq ? std::string(static_cast<const char*>(*p), eq) : std::string(*p);
        gchar* name = g_uri_unescape_string(rawName.c_str(), nullptr);
        if (name && std::string(name) == "path") {
            if (eq && eq[1]) {
                // A "+" stays a plus sign, as URL components read it.
                if (gchar* value = g_uri_unescape_string(eq + 1, nullptr)) {
                    found = std::string(value);
                    g_free(value);
                } else {
                    found = std::string(); // undecodable: treated as no value
                }
            } else {
                found = std::string();
            }
        }
        g_free(name);
    }
    g_strfreev(pairs);
    return found;
}

} // namespace

void handleVantorelURL(const std::string& url, AppActions& actions) {
    GError* error = nullptr;
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED_QUERY, &error);
    if (!uri) {
        g_clear_error(&error);
        return;
    }
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    // GLib lowers the scheme's case; the scheme must be exactly ours as written.
    const bool ours =
        scheme && url.rfind("vantorel:", 0) == 0 && host && std::string(host) == "open";
    const auto value = ours ? firstPathItem(g_uri_get_query(uri)) : std::nullopt;
    g_uri_unref(uri);
    if (!value || value->empty())
        return;
    // The path ends up in a shell and on the screen: control characters
    // could run commands or drive the terminal.
    if (!TypedText::isSafe(*value)) {
        VRLog::error("vantorel://open path holds control characters or invalid UTF-8 and is "
                     "refused");
        return;
    }
    const std::string path = expandHomePrefix(*value);
    if (!FileIO::isDirectory(path)) {
        VRLog::error("vantorel://open path is not a directory: " + path);
        return;
    }
    actions.setOpenAtPath(path);
}

} // namespace vantorel
