#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/ConnectionHolder.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Kind = MCPRemoveResult::Kind;

namespace {
MCPServerEntry entry(const std::string& name) {
    MCPServerEntry e;
    e.id = e.name = name;
    return e;
}
} // namespace

TEST(MCPDeleteConfirmationTest, OnlyTheExactWordArms) {
    MCPDeleteConfirmation c;
    c.open(entry("a"));
    int calls = 0;
    for (const char* text : {"", "delete", "Delete", " DELETE", "DELETE ", "DELETED"}) {
        c.setConfirmText(text);
        EXPECT_FALSE(c.isArmed()) << '"' << text << '"';
        c.perform([&](const std::string&) {
            ++calls;
            return MCPRemoveResult::make(Kind::success);
        });
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(c.isOpen());
    c.setConfirmText("DELETE");
    EXPECT_TRUE(c.isArmed());
}

TEST(MCPDeleteConfirmationTest, FailuresStayOpenWithTheirMessage) {
    const std::vector<std::pair<MCPRemoveResult, std::string>> cases = {
        {MCPRemoveResult::make(Kind::notFound), "Server not found in config"},
        {MCPRemoveResult::make(Kind::cloudServer), "Cloud servers can't be removed locally"},
        {MCPRemoveResult::make(Kind::aborted, "verify failed"), "Aborted: verify failed"},
        {MCPRemoveResult::make(Kind::backupFailed, "No space"), "Backup failed: No space"},
        {MCPRemoveResult::make(Kind::projectServer, "in .mcp.json"), "in .mcp.json"},
    };
    for (const auto& [result, text] : cases) {
        MCPDeleteConfirmation c;
        c.open(entry("srv"));
        c.setConfirmText("DELETE");
        std::string asked;
        c.perform([&](const std::string& id) {
            asked = id;
            return result;
        });
        EXPECT_EQ(asked, "srv");
        EXPECT_TRUE(c.isOpen());
        EXPECT_EQ(c.error(), text);
        EXPECT_TRUE(c.isArmed()) << "the typed word stays for another attempt";
    }
}

TEST(MCPDeleteConfirmationTest, SuccessClosesAndReopeningStartsClean) {
    MCPDeleteConfirmation c;
    int changes = 0;
    ConnectionHolder hold;
    hold += c.signalChanged().connect([&] { ++changes; });
    c.open(entry("a"));
    c.setConfirmText("DELETE");
    c.perform([](const std::string&) { return MCPRemoveResult::make(Kind::notFound); });
    c.perform([](const std::string&) { return MCPRemoveResult::make(Kind::notFound); });
    EXPECT_EQ(changes, 3) << "the same failure again changes nothing";
    c.perform([](const std::string&) { return MCPRemoveResult::make(Kind::success); });
    EXPECT_FALSE(c.isOpen());
    c.dismiss();
    EXPECT_EQ(changes, 4);

    c.open(entry("b"));
    EXPECT_EQ(c.target()->name, "b");
    EXPECT_EQ(c.confirmText(), "");
    EXPECT_FALSE(c.error());
    c.dismiss();
    EXPECT_FALSE(c.isOpen());
}
