// Reading the installed-plugins file.
#include "core/settings/InstalledPlugins.h"

#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {
// The file lists plugins; anything far larger is not what we expect.
constexpr size_t kMaxBytes = size_t{8} * 1024 * 1024;
} // namespace

// Built from the home folder as returned, with no trailing-slash handling.
std::string InstalledPlugins::path() {
    return SupportPaths::homeDirectory() + "/.claude/plugins/installed_plugins.json";
}

InstalledPlugins::Listing InstalledPlugins::parse(const std::string& text) {
    using json = nlohmann::json;
    // Every early return below reports unreadable with no plugins.
    Listing listing{Status::unreadable, {}};
    // Parsed without exceptions: bad JSON yields a discarded value instead of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return listing;
    const auto plugins = doc.find("plugins");
    if (plugins == doc.end() || !plugins->is_array())
        return listing;
    std::vector<Plugin> rows;
    for (const auto& element : *plugins) {
        // One non-object element rejects the whole file, dropping rows already gathered.
        if (!element.is_object())
            return listing;
        // Missing or non-string fields keep these defaults.
        Plugin row{"Unknown", std::nullopt};
        if (auto name = element.find("plugin"); name != element.end() && name->is_string())
            row.name = name->get<std::string>();
        if (auto scope = element.find("scope"); scope != element.end() && scope->is_string())
            row.scope = scope->get<std::string>();
        rows.push_back(std::move(row));
    }
    // An empty "plugins" array still counts as listed, with no rows.
    return {Status::listed, std::move(rows)};
}

InstalledPlugins::Listing InstalledPlugins::read() {
    const std::string file = path();
    // Checked first so a missing file reads as noFile, distinct from one that exists but cannot be
    // read.
    if (!FileIO::exists(file))
        return {Status::noFile, {}};
    auto text = FileIO::readRegularFile(file, kMaxBytes);
    if (!text)
        return {Status::unreadable, {}};
    return parse(*text);
}

} // namespace vantorel
