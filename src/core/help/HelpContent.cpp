// The help sheet's sections.
#include "core/help/HelpContent.h"

#include "core/MenuCommands.h"
#include "core/PathText.h"
#include "core/ProductInfo.h"
#include "platform/SupportPaths.h"

namespace vantorel {

namespace {
// The key of a menu command as bound; the menu table is the one source.
std::string menuKey(const char* action) {
    // Asks the menu table for the key text bound to the action, so the help rows change along with
    // the bindings.
    return MenuCommands::keyTextFor(action);
}

// Joined into the cloud row's description.
constexpr const char* kClaudeWebDomain = "claude.ai";
} // namespace

std::vector<HelpContent::Section> HelpContent::sections() {
    // Read once because the settings key labels rows in two sections.
    const std::string settingsKey = menuKey("settings");
    // Rows whose keys are literal strings name no menu action and are kept by hand here; the
    // config path is shortened with a tilde and read at each call.
    return {
        {"Sessions",
         {{menuKey("new-session"), "New session"},
          {menuKey("close-session"), "Close active session"},
          {menuKey("close-all"), "Close all sessions"},
          {"Alt+1-9", "Switch to session by number"},
          {menuKey("save-sessions"), "Save all sessions"}}},
        {"Tabs",
         {{"Tab Bar +", "Add terminal, Claude Code, Markdown, or JSON tab"},
          {"Click tab", "Switch to tab"},
          {"Click X", "Close tab (with save prompt for Claude Code)"}}},
        {"Terminal",
         {{menuKey("clear-screen"), "Clear terminal"},
          {"Ctrl+C", "Interrupt running process"},
          {"Ctrl+D", "Exit shell / EOF"},
          {"Type 'claude'", "Launches Claude Code (auto-detected)"}}},
        {"Claude Code",
         {{"/compact", "Reduce context window usage"},
          {"/exit", "Save memory and quit Claude"},
          {"/mcp", "Manage MCP servers"},
          {"/review", "Run code review"},
          {"/commit", "Create git commit"},
          {"Esc", "Interrupt Claude"}}},
        {"MCP Servers",
         {{"Right panel", "Click a server to see details"},
          {"+ Add Server", "Paste JSON config to add servers"},
          {"Right-click", "Deactivate, copy config, or remove"},
          {"local", "Configured in ~/.claude.json"},
          {"cloud", std::string("Managed by Claude (") + kClaudeWebDomain + ")"}}},
        {"Files",
         {{":w / " + menuKey("save-file"), "Save current file"},
          {":rn", "Rename file"},
          {":rm", "Delete file"},
          {"Auto-save", "Files save after 2 seconds of inactivity"}}},
        {"Appearance",
         {{"\u2600/\u263D icon", "Toggle light/dark mode (sidebar header)"},
          {settingsKey, "Edit settings in config.json"},
          {"Sidebar drag", "Resize sidebar width"}}},
        {"Configuration",
         {{settingsKey, "Open config.json in editor"},
          {"Gear icon", "Vantorel Settings (preferences panel)"},
          {"Config path", shortenedWithTilde(SupportPaths::configPath())},
          {"Claude config", "~/.claude.json"}}},
    };
}

std::vector<HelpContent::Link> HelpContent::feedbackLinks() {
    // Bug reports and feature requests open the same feedback address; the symbol names go to the
    // UI as they stand.
    return {{"Report Bug", "ladybug", ProductInfo::kFeedbackURL},
            {"Request Feature", "lightbulb", ProductInfo::kFeedbackURL},
            {"Website", "globe", ProductInfo::kWebsiteURL}};
}

std::string HelpContent::footer() {
    // The website domain ends the fixed notice.
    return std::string("Pre-release software. No telemetry. No warranty. ") +
           ProductInfo::kWebsiteDomain;
}

} // namespace vantorel
