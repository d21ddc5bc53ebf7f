// Session row values.
#include "core/panels/SessionRowModel.h"

#include "core/BidiIsolation.h"
#include "core/TextLimits.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantorel::SessionRowModel {

namespace {
constexpr size_t kInitialsLength = 2;
using Kind = ClaudeSessionState::Status::Kind;
} // namespace

// Controls are removed first, then two grapheme clusters are kept, then upper-cased in the root
// locale so the user's locale plays no part; full case mapping can lengthen the result, as "ßa"
// becomes "SSA".
std::string initials(const std::string& name) {
    // A direction control is a character of its own but shows nothing: it
    // would take a place of the two and could turn the other around.
    std::string out;
    icu::UnicodeString::fromUTF8(
        prefixGraphemes(BidiIsolation::withoutControls(name), kInitialsLength))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// Each tab adds to one of three counters; settings and MCP tabs fall in the empty case and add to
// none.
std::vector<TabBadge> tabBadges(const std::vector<SessionTab>& tabs) {
    int terminals = 0, claude = 0, files = 0;
    for (const auto& tab : tabs) {
        switch (tab.kind.kase) {
        case TabKind::Case::terminal:
            ++terminals;
            break;
        case TabKind::Case::claudeCode:
            ++claude;
            break;
        case TabKind::Case::markdown:
        case TabKind::Case::json:
            ++files;
            break;
        case TabKind::Case::configEditor:
        case TabKind::Case::mcpConfig:
            break;
        }
    }
    std::vector<TabBadge> badges;
    // The order of these pushes fixes the badge order: two terminals and one markdown tab give SH
    // 2 then FI 1, with no CC badge.
    if (terminals > 0)
        badges.push_back({"SH", terminals, Tint::session});
    if (claude > 0)
        badges.push_back({"CC", claude, Tint::teal});
    if (files > 0)
        badges.push_back({"FI", files, Tint::purple});
    return badges;
}

std::vector<ClaudeItem> claudeItems(const std::vector<SessionTab>& tabs,
                                    const std::optional<std::string>& activeTabID,
                                    bool sessionIsActive, const TabStatusLookup& statusOf) {
    std::vector<ClaudeItem> items;
    for (const auto& tab : tabs) {
        if (tab.kind.kase != TabKind::Case::claudeCode)
            continue;
        // Matches only when an active tab ID is given and equals this tab's ID.
        const bool isSessionsActiveTab = activeTabID && *activeTabID == tab.id;
        // Without a lookup function, every item gets the idle status.
        auto status = statusOf ? statusOf(tab.id) : std::nullopt;
        // The item counts as active only when both its session and its tab within that session are
        // active.
        items.push_back({tab, status.value_or(ClaudeSessionState::Status::idle()),
                         isSessionsActiveTab && sessionIsActive});
    }
    return items;
}

Tint statusTint(const ClaudeSessionState::Status& status) {
    switch (status.kind()) {
    case Kind::Idle:
    case Kind::Done:
        return Tint::text2;
    case Kind::WaitingForInput:
        return Tint::amber;
    case Kind::Thinking:
    case Kind::ToolCall:
    case Kind::Writing:
        break;
    }
    // Thinking, tool calls and writing break out of the switch to the session's own colour.
    return Tint::session;
}

} // namespace vantorel::SessionRowModel
