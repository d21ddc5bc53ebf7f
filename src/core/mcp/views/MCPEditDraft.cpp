// In-place editing of a server's command, arguments and URL.
#include "core/mcp/views/MCPEditDraft.h"

#include <glib.h>

namespace vantorel {

namespace {
bool isBlank(gunichar c) {
    return c == '\t' || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR;
}

std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args)
        out += (out.empty() ? "" : " ") + a;
    return out;
}
} // namespace

void MCPEditDraft::start(const MCPServerEntry& entry) {
    command = entry.command;
    args = joined(entry.args);
    url = entry.url.value_or("");
    editingID_ = entry.id;
}

void MCPEditDraft::save(const MCPServerEntry& entry, const Updater& update) {
    if (isEditing(entry.id))
        update(entry.id, parsed(), entry.envVars);
    editingID_.reset();
}

MCPEditDraft::Edit MCPEditDraft::parsed() const {
    Edit edit;
    edit.command = trimBlanks(command);
    edit.args = splitArgs(trimBlanks(args));
    if (auto u = trimBlanks(url); !u.empty())
        edit.url = std::move(u);
    return edit;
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

std::vector<std::string> MCPEditDraft::splitArgs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t blank = text.find(' ', start);
        if (blank == std::string::npos)
            blank = text.size();
        if (blank > start)
            out.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    return out;
}

} // namespace vantorel
