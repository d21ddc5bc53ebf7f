/*
 * Checks MCPConfigPageModel, which turns the registry's flat server list into titled page
 * sections, counts and short display strings. sections groups entries by ConfigSource into Global,
 * Project or Local, and Cloud sections, keeps the input order inside each one and leaves out empty
 * groups. The tests also fix which sections are editable, the refusal text shown for the others,
 * and how the statistics treat switched-off and discovered servers. The two helpers build a
 * minimal entry and reduce sections to their titles.
 */
#include "core/mcp/views/MCPConfigPageModel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantorel;

namespace {
// Sets id and name to the same text; status is default-constructed unless given, and the server is
// switched on by default.
MCPServerEntry entry(const std::string& name, ConfigSource source, MCPStatus status = {},
                     bool active = true) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.source = source;
    e.status = std::move(status);
    e.isActive = active;
    return e;
}

std::vector<std::string> titles(const std::vector<MCPServerSection>& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections)
        out.push_back(s.title);
    return out;
}
} // namespace

// Sources are interleaved so that b staying before a shows sections keep the input order rather
// than sorting. A discovered server lands in Cloud beside the claudeAI one.
TEST(MCPConfigPageModelTest, SplitsBySourceKeepingOrderAndCounts) {
    const std::vector<MCPServerEntry> servers = {
        entry("b", ConfigSource::claudeJson, MCPStatus::connected(), false),
        entry("cloud", ConfigSource::claudeAI),
        entry("a", ConfigSource::claudeJson, MCPStatus::failed("x")),
        entry("found", ConfigSource::discovered, MCPStatus::connected()),
        entry("p", ConfigSource::projectJson),
    };
    const auto sections = MCPConfigPageModel::sections(servers);
    ASSERT_EQ(titles(sections),
              (std::vector<std::string>{"Global Servers", "Project Servers", "Cloud Servers"}));
    EXPECT_EQ(sections[0].servers, (std::vector<MCPServerEntry>{servers[0], servers[2]}));
    // Cloud holds servers[1] (claudeAI) and servers[3] (discovered) in input order; servers[4] is
    // the only project entry.
    EXPECT_EQ(sections[2].servers, (std::vector<MCPServerEntry>{servers[1], servers[3]}));
    EXPECT_EQ(sections[0].subtitle, "~/.claude.json \u2014 all projects");
    EXPECT_EQ(sections[2].subtitle, "Managed by claude.ai");
    // Only ~/.claude.json is ours to write; the project's file and the
    // cloud's servers offer no edit or removal, and say why if one is tried.
    EXPECT_TRUE(sections[0].editable);
    EXPECT_FALSE(sections[1].editable || sections[2].editable);
    // editRefusal is nullopt for an editable entry and otherwise a sentence naming where the
    // server is defined, with the server name in quotes for project ones.
    EXPECT_EQ(MCPConfigPageModel::editRefusal(servers[0]), std::nullopt);
    EXPECT_EQ(MCPConfigPageModel::editRefusal(servers[4]),
              "\"p\" is defined in the project's .mcp.json; edit it there");
    EXPECT_EQ(MCPConfigPageModel::editRefusal(servers[3]), "Cloud servers can't be edited locally");

    // A switched-off connected server still counts as connected, not as active.
    EXPECT_EQ(MCPConfigPageModel::statistics(servers), (MCPServerStatistics{5, 2, 2, 2, 4}));
}

// An empty list gives no sections at all, not empty ones, and all-zero statistics. A list holding
// only a discovered server gives just the Cloud section, so global is 0 and cloud equals total.
TEST(MCPConfigPageModelTest, EmptyAndCloudOnlyLists) {
    EXPECT_TRUE(MCPConfigPageModel::sections({}).empty());
    EXPECT_EQ(MCPConfigPageModel::statistics({}), MCPServerStatistics{});
    const std::vector<MCPServerEntry> cloudOnly = {entry("x", ConfigSource::discovered)};
    EXPECT_EQ(titles(MCPConfigPageModel::sections(cloudOnly)),
              std::vector<std::string>{"Cloud Servers"});
    const auto stats = MCPConfigPageModel::statistics(cloudOnly);
    EXPECT_EQ(stats.global, 0);
    EXPECT_EQ(stats.cloud, stats.total);
}

// folderLine shows a missing folder as "~" and replaces a leading $HOME with "~"; other paths pass
// through unchanged. testAllLabel picks the button text from whether a check is running.
TEST(MCPConfigPageModelTest, FolderLineShowsHomeAsTilde) {
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(MCPConfigPageModel::folderLine(std::nullopt), "~");
    EXPECT_EQ(MCPConfigPageModel::folderLine(home + "/code/app"), "~/code/app");
    EXPECT_EQ(MCPConfigPageModel::folderLine("/srv/app"), "/srv/app");
    EXPECT_EQ(MCPConfigPageModel::testAllLabel(true), "Checking...");
    EXPECT_EQ(MCPConfigPageModel::testAllLabel(false), "Test All");
}

// Servers Claude Code keeps for the folder were counted as cloud servers.
TEST(MCPConfigPageModelTest, LocalServersAreTheFoldersOwnNotCloud) {
    // claudeJsonLocal entries get their own editable Local section between Global and Cloud. They
    // count toward neither global nor cloud, so with one entry of each source stats.cloud and
    // stats.global are both 1.
    const std::vector<MCPServerEntry> servers = {
        entry("g", ConfigSource::claudeJson),
        entry("here", ConfigSource::claudeJsonLocal, MCPStatus::connected()),
        entry("cloud", ConfigSource::claudeAI),
    };
    const auto sections = MCPConfigPageModel::sections(servers);
    ASSERT_EQ(titles(sections),
              (std::vector<std::string>{"Global Servers", "Local Servers", "Cloud Servers"}));
    EXPECT_EQ(sections[1].servers, std::vector<MCPServerEntry>{servers[1]});
    EXPECT_EQ(sections[1].subtitle, "~/.claude.json \u2014 this folder only");
    EXPECT_TRUE(sections[1].editable);
    EXPECT_TRUE(MCPConfigPageModel::isEditable(servers[1]));
    EXPECT_EQ(MCPConfigPageModel::editRefusal(servers[1]), std::nullopt);
    const auto stats = MCPConfigPageModel::statistics(servers);
    EXPECT_EQ(stats.cloud, 1);
    EXPECT_EQ(stats.global, 1);
    EXPECT_EQ(configSourceLabel(ConfigSource::claudeJsonLocal), "local");
    EXPECT_TRUE(configSourceIsEditable(ConfigSource::claudeJsonLocal));
    EXPECT_FALSE(configSourceIsEditable(ConfigSource::projectJson));
}
