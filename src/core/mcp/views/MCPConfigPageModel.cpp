// Sections, counters and the folder line of the MCP configuration page.
#include "core/mcp/views/MCPConfigPageModel.h"

#include <array>

#include "core/PathText.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"

namespace vantorel {

// The cloud section's subtitle, built from the registry's prefix constant.
std::string MCPConfigPageModel::cloudNote() {
    return std::string("Managed by ") + MCPServerRegistry::kCloudServicePrefix;
}

std::vector<MCPServerSection> MCPConfigPageModel::sections(const MCPServerSnapshot& servers) {
    // The fourth field is the section's editable flag. It is true for the two ~/.claude.json
    // sections only, matching isEditable().
    MCPServerSection global{"Global Servers", "~/.claude.json \u2014 all projects", {}, true};
    MCPServerSection local{"Local Servers", "~/.claude.json \u2014 this folder only", {}, true};
    MCPServerSection project{"Project Servers", ".mcp.json \u2014 this project only", {}, false};
    MCPServerSection cloud{"Cloud Servers", cloudNote(), {}, false};
    // The order of this array must match the indexes sectionIndex() returns (0 global to 3 cloud).
    const std::array<MCPServerSection*, 4> ordered = {&global, &local, &project, &cloud};
    std::array<MCPServerSnapshot::Pointers, 4> grouped;
    // Only the shared pointers are grouped; entries are not copied. Each group keeps the list's
    // order.
    for (const auto& e : servers.pointers())
        grouped[sectionIndex(*e)].push_back(e);
    std::vector<MCPServerSection> out;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (grouped[i].empty())
            continue;
        ordered[i]->servers = MCPServerSnapshot(std::move(grouped[i]));
        out.push_back(std::move(*ordered[i]));
    }
    return out;
}

size_t MCPConfigPageModel::sectionIndex(const MCPServerEntry& e) {
    // Cloud is tested first, so a cloud source lands in section 3 whatever else holds. Any source
    // that is not cloud, project or local falls to 0.
    if (configSourceIsCloud(e.source))
        return 3;
    if (e.source == ConfigSource::projectJson)
        return 2;
    if (e.source == ConfigSource::claudeJsonLocal)
        return 1;
    return 0;
}

MCPServerStatistics MCPConfigPageModel::statistics(const MCPServerSnapshot& servers) {
    MCPServerStatistics s;
    // The counters overlap: one server can count as connected, global and active at once.
    s.total = static_cast<int>(servers.size());
    for (const auto& e : servers) {
        s.connected += e.status.isConnected() ? 1 : 0;
        // Only claudeJson entries count as global here; claudeJsonLocal ones do not.
        s.global += e.source == ConfigSource::claudeJson ? 1 : 0;
        s.cloud += configSourceIsCloud(e.source) ? 1 : 0;
        s.active += e.isActive ? 1 : 0;
    }
    return s;
}

std::string MCPConfigPageModel::folderLine(const std::optional<std::string>& projectDirectory) {
    return projectDirectory ? shortenedWithTilde(*projectDirectory) : "~";
}

bool MCPConfigPageModel::isEditable(const MCPServerEntry& entry) {
    return configSourceIsEditable(entry.source);
}

// Editable entries get no refusal. Cloud entries get their own text, and every other source gets
// the project-file text.
std::optional<std::string> MCPConfigPageModel::editRefusal(const MCPServerEntry& entry) {
    if (isEditable(entry))
        return std::nullopt;
    if (configSourceIsCloud(entry.source))
        return "Cloud servers can't be edited locally";
    return "\"" + MCPShownText::name(entry.name) +
           "\" is defined in the project's .mcp.json; edit it there";
}

// The Test All button's label, which changes while a check runs.
std::string MCPConfigPageModel::testAllLabel(bool isRefreshing) {
    return isRefreshing ? "Checking..." : "Test All";
}

} // namespace vantorel
