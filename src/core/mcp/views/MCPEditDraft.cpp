// In-place editing of a server's command, arguments and URL.
#include "core/mcp/views/MCPEditDraft.h"

#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPArgumentsText.h"
#include "core/mcp/views/MCPConfigPageModel.h"

#include <glib.h>

#include <algorithm>

namespace vantorel {

namespace {
bool isBlank(gunichar c) {
    return c == '\t' || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR;
}
} // namespace

void MCPEditDraft::start(const MCPServerEntry& entry) {
    command = startCommand_ = entry.command;
    args = startArgs_ = MCPArgumentsText::join(entry.args);
    url = startUrl_ = entry.url.value_or("");
    editingID_ = entry.id;
    error_.reset();
}

void MCPEditDraft::cancel() {
    editingID_.reset();
    error_.reset();
}

Result<MCPEditDraft::Edit> MCPEditDraft::parsed(const MCPServerEntry& current) const {
    Edit edit{current.command, current.args, current.url};
    if (command != startCommand_)
        edit.command = trimBlanks(command);
    if (args != startArgs_) {
        auto split = MCPArgumentsText::split(args);
        if (!split)
            return makeError(split.error());
        edit.args = std::move(*split);
    }
    if (url != startUrl_) {
        edit.url.reset();
        if (auto u = trimBlanks(url); !u.empty())
            edit.url = std::move(u);
    }
    return edit;
}

bool MCPEditDraft::save(const MCPServerEntry& entry, const Updater& update) {
    if (!isEditing(entry.id)) {
        cancel();
        return false;
    }
    auto edit = parsed(entry);
    if (!edit) {
        error_ = edit.error();
        return false;
    }
    if (*edit == Edit{entry.command, entry.args, entry.url}) {
        cancel();
        return false;
    }
    if (auto refused = update(entry.id, *edit, entry.envVars)) {
        error_ = std::move(refused);
        return false;
    }
    cancel();
    return true;
}

bool MCPEditDraft::saveTo(MCPServerRegistry& registry, const MCPServerEntry& shown) {
    // The list as it is now: a field left alone keeps the server's current value.
    const auto& servers = registry.servers();
    auto it = std::find_if(servers.begin(), servers.end(),
                           [&](const auto& e) { return e.id == shown.id; });
    const MCPServerEntry entry = it == servers.end() ? shown : *it;
    const bool taken =
        save(entry,
             [&](const std::string& id, const Edit& edit,
                 const std::map<std::string, std::string>& env) -> std::optional<std::string> {
                 if (auto why = MCPConfigPageModel::editRefusal(entry))
                     return why;
                 if (registry.updateServer(id, edit.command, edit.args, env, edit.url))
                     return std::nullopt;
                 return registry.lastError().empty() ? std::string("Server not found in config")
                                                     : registry.lastError();
             });
    if (taken)
        registry.checkServer(entry.id);
    return taken;
}

std::string MCPEditDraft::trimBlanks(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && isBlank(g_utf8_get_char(begin)))
        begin = g_utf8_next_char(begin);
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (!last || !isBlank(g_utf8_get_char(last)))
            break;
        end = last;
    }
    return std::string(begin, end);
}

} // namespace vantorel
