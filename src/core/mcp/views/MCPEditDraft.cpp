// In-place editing of a server's command, arguments and URL.
#include "core/mcp/views/MCPEditDraft.h"

#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPArgumentsText.h"
#include "core/mcp/views/MCPConfigPageModel.h"

#include <glib.h>

#include <algorithm>

namespace vantorel {

namespace {
// Tabs and Unicode space separators count as blanks. Line breaks are neither, which is why
// trimBlanks() keeps them.
bool isBlank(gunichar c) {
    return c == '\t' || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR;
}
} // namespace

// Each text is stored twice, once to edit and once to compare with. The arguments are joined, so
// an untouched field equals startArgs_ exactly.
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

// The edit starts from the current entry's values, and only fields whose text differs from what
// start() showed replace them. So a change made elsewhere to an untouched field survives the save.
Result<MCPEditDraft::Edit> MCPEditDraft::parsed(const MCPServerEntry& current) const {
    Edit edit{current.command, current.args, current.url};
    if (command != startCommand_)
        edit.command = trimBlanks(command);
    // Arguments that do not parse stop the whole edit with split()'s message.
    if (args != startArgs_) {
        auto split = MCPArgumentsText::split(args);
        if (!split)
            return makeError(split.error());
        edit.args = std::move(*split);
    }
    // A URL field cleared, or holding only blanks, removes the URL rather than storing an empty
    // one.
    if (url != startUrl_) {
        edit.url.reset();
        if (auto u = trimBlanks(url); !u.empty())
            edit.url = std::move(u);
    }
    return edit;
}

// A draft loaded for another server is cancelled, not applied. A parse error keeps edit mode with
// the message. An edit that changes nothing leaves edit mode without calling anything.
std::optional<MCPEditDraft::Edit> MCPEditDraft::prepare(const MCPServerEntry& entry) {
    if (!isEditing(entry.id)) {
        cancel();
        return std::nullopt;
    }
    auto edit = parsed(entry);
    if (!edit) {
        error_ = edit.error();
        return std::nullopt;
    }
    if (*edit == Edit{entry.command, entry.args, entry.url}) {
        cancel();
        return std::nullopt;
    }
    return std::move(*edit);
}

bool MCPEditDraft::save(const MCPServerEntry& entry, const Updater& update) {
    auto edit = prepare(entry);
    if (!edit)
        return false;
    // The entry's own envVars go along unchanged, so editing these three fields never touches the
    // environment.
    if (auto refused = update(entry.id, *edit, entry.envVars)) {
        error_ = std::move(refused);
        return false;
    }
    cancel();
    return true;
}

bool MCPEditDraft::saveTo(MCPServerRegistry& registry, const MCPServerEntry& shown,
                          std::function<void()> settled) {
    // A second press while a write is under way is refused.
    if (saving_)
        return false;
    // The list as it is now: a field left alone keeps the server's current value.
    const MCPServerPtr current = registry.servers().find(shown.id);
    // If the server has left the list, the shown entry stands in. The registry's answer then
    // decides the outcome.
    const MCPServerEntry& entry = current ? *current : shown;
    auto edit = prepare(entry);
    if (!edit)
        return false;
    // The refusal comes after prepare(), so a parse error or an edit that changes nothing is
    // handled first.
    if (auto why = MCPConfigPageModel::editRefusal(entry)) {
        error_ = std::move(why);
        return false;
    }
    const std::string id = entry.id;
    // The weak token belongs to this draft's Life. A copied draft has its own token, so this
    // callback never acts on the copy.
    std::weak_ptr<char> alive = life_.token;
    const bool accepted = registry.updateServer(
        id, edit->command, edit->args, entry.envVars, edit->url,
        [this, alive, &registry, id, settled = std::move(settled)](const Result<void>& written) {
            if (alive.expired())
                return;
            saving_ = false;
            // After a successful write, edit mode is left only if the draft still edits this
            // server; the user may have moved to another. The saved server is then checked again.
            if (written) {
                if (isEditing(id))
                    cancel();
                registry.checkServer(id);
            } else if (!editingID_ || isEditing(id)) {
                // Never closed as if it worked: the texts come back with why.
                editingID_ = id;
                error_ = registry.lastError().empty() ? written.error() : registry.lastError();
            }
            if (settled)
                settled();
        });
    // The registry refused at once; its own error is used when it set one.
    if (!accepted) {
        error_ = registry.lastError().empty() ? std::string("Server not found in config")
                                              : registry.lastError();
        return false;
    }
    // The write is under way: any old message is dropped, and the draft stays in edit mode until
    // the callback.
    error_.reset();
    saving_ = true;
    return true;
}

std::string MCPEditDraft::trimBlanks(const std::string& text) {
    // Stepping through characters needs valid UTF-8, so invalid text is returned untouched.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && isBlank(g_utf8_get_char(begin)))
        begin = g_utf8_next_char(begin);
    // The scan goes back one character at a time from the end, stopping at the first character
    // that is not a blank.
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (!last || !isBlank(g_utf8_get_char(last)))
            break;
        end = last;
    }
    return std::string(begin, end);
}

} // namespace vantorel
