// Read-change-write of ~/.claude.json that never loses a byte of what it does not own.
#include "core/mcp/ClaudeConfigFile.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "core/mcp/JSONTextEdit.h"
#include "platform/FileIO.h"
#include "platform/GuardedWrite.h"
#include "platform/SupportPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Builds the DOM like the library's own parser, but notes numbers whose
// text the writer would not give back.
class StrictSax {
  public:
    explicit StrictSax(json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        if (text.find_first_of(".eE") == std::string::npos) {
            problem_ = "an integer beyond 64 bits (" + text.substr(0, 40) + ")";
            return false;
        }
        return dom_.number_float(v, text);
    }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception&) {
        // The grammar allows a number beyond the range of a double (1e400);
        // the library refuses it here, as it would write another number back.
        if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>)
            problem_ = "a number out of range (" + token.substr(0, 40) + ")";
        // The library's message quotes the text near the error, which may be
        // a token; only the position is reported.
        position_ = position;
        return false;
    }

    const std::string& problem() const { return problem_; }
    std::size_t position() const { return position_; }

  private:
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::string problem_;
    std::size_t position_ = 0;
};

// The file's text as read, checked to be one JSON value: a later write by
// anyone shows as a change of that text.
struct Snapshot {
    std::string text;
};

Result<Snapshot> readSnapshot() {
    const std::string path = ClaudeConfigFile::path();
    auto text = FileIO::readRegularFile(path);
    if (!text)
        return makeError(text.error());
    if (auto valid = JSONTextEdit::validate(*text); !valid)
        return makeError("\"" + path + "\" " + valid.error());
    return Snapshot{std::move(*text)};
}

// Writes text (after the test hook may alter it; `text` ends up as exactly
// the bytes that reached the file) unless the file stopped holding what the
// snapshot read, checked again right before the rename, or the lock was lost
// meanwhile: then `raced` is set and nothing is replaced. Claude Code cannot
// write while we hold its lock; programs that do not take it still can.
Result<void> writeOver(const Snapshot& snapshot, std::string& text, bool& raced,
                       ClaudeConfigLock& lock) {
    auto& hooks = ClaudeConfigFile::testHooks();
    if (hooks.beforeWrite)
        hooks.beforeWrite(text);
    const auto written = GuardedWrite::write(ClaudeConfigFile::path(), snapshot.text, text, 0600,
                                             FileIO::kDefaultMaxBytes, [&] {
                                                 if (hooks.beforeRename)
                                                     hooks.beforeRename();
                                                 return lock.keepFresh();
                                             });
    raced = written.outcome == GuardedWrite::Outcome::changed;
    if (written.outcome == GuardedWrite::Outcome::failed)
        return makeError(written.error);
    if (written.outcome == GuardedWrite::Outcome::written && hooks.afterWrite)
        hooks.afterWrite();
    return {};
}

// The keys leading from the top-level object to the scope's servers.
std::vector<std::string> scopePath(const JSONTextEdit::Object& top, std::string_view text,
                                   const ClaudeConfigFile::Scope& scope) {
    if (!scope)
        return {"mcpServers"};
    // Claude Code keys a folder by its working directory, the physical path;
    // a session may know it by another spelling.
    std::vector<std::string> spellings{*scope};
    if (char* real = realpath(scope->c_str(), nullptr)) {
        spellings.emplace_back(real);
        std::free(real);
    }
    for (auto& s : spellings)
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
    std::string key = spellings.back();
    if (const auto* projects = top.find("projects")) {
        auto object = JSONTextEdit::object(text, projects->valueBegin, 1);
        if (object)
            for (const auto& s : spellings)
                if (object->find(s)) {
                    key = s;
                    break;
                }
    }
    return {"projects", key, "mcpServers"};
}

// The objects along `keys`: chain[0] is the top-level object, chain[i] the
// value of keys[i-1]. It stops at the first key the file does not hold.
struct Located {
    std::vector<std::string> keys;
    std::vector<JSONTextEdit::Object> chain;
    bool complete() const { return chain.size() == keys.size() + 1; }
    const JSONTextEdit::Object& servers() const { return chain.back(); }
};

Result<Located> locate(std::string_view text, const ClaudeConfigFile::Scope& scope) {
    auto top = JSONTextEdit::object(text, 0, 0);
    if (!top)
        return makeError("\"" + ClaudeConfigFile::path() + "\" does not hold a JSON object");
    Located at;
    at.keys = scopePath(*top, text, scope);
    auto chain = JSONTextEdit::path(text, at.keys);
    if (!chain)
        return makeError("\"" + ClaudeConfigFile::path() + "\" " + chain.error());
    at.chain = std::move(*chain);
    return at;
}

// The text with the scope's member `name` set to `next` (or removed). Every
// part of the server that `next` leaves as it was keeps its text; a server
// new to the file takes the spellings of `spellingWhenAbsent`.
Result<std::string>
applyChange(std::string text, const ClaudeConfigFile::Scope& scope, const std::string& name,
            const std::optional<json>& next,
            const std::optional<JSONTextMerge::Spelling>& spellingWhenAbsent = {}) {
    auto at = locate(text, scope);
    if (!at)
        return makeError(at.error());
    auto changed =
        next ? JSONTextEdit::setMember(
                   std::move(text), at->keys, name,
                   [&](int depth, const std::optional<std::string_view>& old) {
                       if (old)
                           return JSONTextMerge::merge(*old, depth, *next, depth);
                       if (spellingWhenAbsent)
                           return JSONTextMerge::merge(spellingWhenAbsent->text,
                                                       spellingWhenAbsent->depth, *next, depth);
                       return JSONTextEdit::layout(*next, depth);
                   })
             : JSONTextEdit::dropMember(std::move(text), at->keys, name);
    if (!changed)
        return makeError("\"" + ClaudeConfigFile::path() + "\" " + changed.error());
    return changed;
}

// The server member as values and as text. A number in it that would
// change on the way back locks this server, not the file.
Result<ClaudeConfigFile::CurrentServer> currentServer(std::string_view text, const Located& at,
                                                      const std::string& name) {
    if (!at.complete())
        return ClaudeConfigFile::CurrentServer{};
    const auto* member = at.servers().find(name);
    if (!member)
        return ClaudeConfigFile::CurrentServer{};
    const std::string spelled(
        text.substr(member->valueBegin, member->valueEnd - member->valueBegin));
    auto value = ClaudeConfigFile::parseStrict("{\"v\":" + spelled + "}");
    if (!value)
        return makeError("the server \"" + name + "\" in \"" + ClaudeConfigFile::path() + "\" " +
                         value.error());
    return ClaudeConfigFile::CurrentServer{std::move((*value)["v"]),
                                           {spelled, at.servers().depth + 1}};
}

std::set<std::string> serverNames(const JSONTextEdit::Object& servers) {
    std::set<std::string> names;
    for (const auto& m : servers.members)
        names.insert(m.key);
    return names;
}

// Server by server, so that one holding a number no value type can hold
// (1e400) costs only itself; it then shows without its definition and can
// still be removed.
json parseLeniently(std::string_view text, const Located& at) {
    json servers = json::object();
    if (!at.complete())
        return servers;
    for (const auto& m : at.servers().members) {
        json value =
            json::parse(text.substr(m.valueBegin, m.valueEnd - m.valueBegin), nullptr, false);
        servers[m.key] = value.is_discarded() ? json::object() : std::move(value);
    }
    return servers;
}

// Every removal keeps its own backup: named after its second, and when a
// removal of the same second (or any other file) holds that name, after it
// with a counter. Returns the name taken.
Result<std::string> createBackup(const std::string& base, const std::string& text, mode_t mode) {
    for (int n = 0; n < ClaudeConfigFile::kBackupNameAttempts; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        if (FileIO::exists(name))
            continue;
        auto created = FileIO::createExclusively(name, text, mode);
        if (created)
            return name;
        // Taken between our look and our write: try the next name.
        if (!FileIO::exists(name))
            return makeError(created.error());
    }
    return makeError("no free backup name after \"" + base + "\"");
}

} // namespace

std::string ClaudeConfigFile::path() {
    return SupportPaths::homeDirectory() + "/" + kFileName;
}

ClaudeConfigFile::TestHooks& ClaudeConfigFile::testHooks() {
    static TestHooks hooks;
    return hooks;
}

Result<json> ClaudeConfigFile::parseStrict(const std::string& text) {
    if (auto valid = JSONTextEdit::validate(text); !valid)
        return makeError(valid.error());
    json root;
    StrictSax sax(root);
    const bool ok = json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    if (!sax.problem().empty())
        return makeError("holds " + sax.problem() + " that would not survive a rewrite");
    if (!ok)
        return makeError("is not valid JSON (error at byte " + std::to_string(sax.position()) +
                         ")");
    if (!root.is_object())
        return makeError("does not hold a JSON object");
    return root;
}

std::string ClaudeConfigFile::serialize(const json& document) {
    return document.dump(2, ' ', false, json::error_handler_t::strict) + "\n";
}

Result<json> ClaudeConfigFile::readServer(const std::string& name, const Scope& scope) {
    auto snapshot = readSnapshot();
    if (!snapshot)
        return makeError(snapshot.error());
    auto at = locate(snapshot->text, scope);
    if (!at)
        return makeError(at.error());
    auto current = currentServer(snapshot->text, *at, name);
    if (!current)
        return makeError(current.error());
    return std::move(current->value);
}

Result<ClaudeConfigFile::Servers>
ClaudeConfigFile::readServers(const std::optional<std::string>& folder) {
    auto snapshot = readSnapshot();
    if (!snapshot)
        return makeError(snapshot.error());
    Servers servers;
    if (auto at = locate(snapshot->text, std::nullopt); at)
        servers.global = parseLeniently(snapshot->text, *at);
    if (folder)
        if (auto at = locate(snapshot->text, folder); at)
            servers.local = parseLeniently(snapshot->text, *at);
    return servers;
}

Result<void>
ClaudeConfigFile::changeServer(const std::string& name, const ServerChange& change,
                               const Scope& scope,
                               const std::optional<JSONTextMerge::Spelling>& spellingWhenAbsent) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // Held from the read to the rename, released when the attempt ends.
        ClaudeConfigLock lock;
        if (auto taken = lock.take(); !taken)
            return makeError(taken.error());
        auto snapshot = readSnapshot();
        if (!snapshot)
            return makeError(snapshot.error());
        auto at = locate(snapshot->text, scope);
        if (!at)
            return makeError(at.error());
        auto current = currentServer(snapshot->text, *at, name);
        if (!current)
            return makeError(current.error());
        auto next = change(*current);
        if (!next)
            return makeError(next.error());
        Result<std::string> text("");
        try {
            text = applyChange(snapshot->text, scope, name, *next, spellingWhenAbsent);
        } catch (const json::exception& e) {
            return makeError(std::string("Cannot serialise claude.json: ") + e.what());
        }
        if (!text)
            return makeError(text.error());
        if (*text == snapshot->text)
            return {};
        bool raced = false;
        auto written = writeOver(*snapshot, *text, raced, lock);
        // Another program may have written the file since we read it: start
        // again on its content rather than put the older one back.
        if (raced)
            continue;
        return written;
    }
    return makeError("\"" + path() + "\" kept changing while we tried to write it");
}

MCPRemoveResult ClaudeConfigFile::removeServerWithBackup(const std::string& name,
                                                         const Scope& scope) {
    using Kind = MCPRemoveResult::Kind;
    const std::string file = path();
    const std::string backupBase = file.substr(0, file.rfind('/') + 1) + kBackupPrefix +
                                   std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string backup;
    bool backedUp = false;
    std::string written;
    std::set<std::string> expected;
    // Only a removal that goes ahead leaves a backup.
    auto stop = [&](Kind kind, std::string message = {}) {
        if (std::exchange(backedUp, false))
            ::unlink(backup.c_str());
        return MCPRemoveResult::make(kind, std::move(message));
    };
    // Held from the first read through the check and any restore, so that a
    // restore never puts the backup over a write of Claude Code's.
    ClaudeConfigLock lock;

    for (int attempt = 0;; ++attempt) {
        if (attempt >= kWriteAttempts)
            return stop(Kind::aborted, "claude.json kept changing — nothing was removed");
        if (auto taken = lock.take(); !taken)
            return stop(Kind::aborted, taken.error());
        auto snapshot = readSnapshot();
        if (!snapshot)
            return stop(Kind::aborted, "Could not read claude.json: " + snapshot.error());
        auto at = locate(snapshot->text, scope);
        if (!at || !at->complete())
            return stop(Kind::aborted, "Could not parse claude.json");
        if (!at->servers().find(name))
            return stop(Kind::success); // already gone from the file
        Result<std::string> text = applyChange(snapshot->text, scope, name, std::nullopt);
        auto after = text ? locate(*text, scope) : Result<Located>(makeError(text.error()));
        if (!after || !after->complete())
            return stop(Kind::aborted, "Could not parse claude.json");
        expected = serverNames(after->servers());

        // The backup is the text this removal starts from.
        if (std::exchange(backedUp, false))
            ::unlink(backup.c_str());
        struct stat st {};
        const mode_t mode = stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
        auto copied = createBackup(backupBase, snapshot->text, mode);
        if (!copied) {
            VRLog::error("Backup failed before removing server " + name + ": " + copied.error());
            return MCPRemoveResult::make(Kind::backupFailed, copied.error());
        }
        backup = std::move(*copied);
        backedUp = true;

        written = std::move(*text);
        bool raced = false;
        auto w = writeOver(*snapshot, written, raced, lock);
        if (raced)
            continue; // another program wrote meanwhile: work on its newer content instead
        if (!w) {
            VRLog::error("Failed to write claude.json: " + w.error());
            return stop(Kind::aborted, "Could not write claude.json — nothing changed");
        }
        break;
    }

    // Verify what is on disk now; a restore may only replace our own write,
    // never something Claude Code wrote after us.
    auto restore = [&](const std::string& what) {
        auto now = FileIO::readRegularFile(file);
        if (!now || *now != written || !lock.keepFresh())
            return MCPRemoveResult::make(Kind::aborted,
                                         what +
                                             " — claude.json was changed by another program; "
                                             "backup kept at " +
                                             backup);
        if (std::rename(backup.c_str(), FileIO::resolveWriteTarget(file).c_str()) != 0)
            return MCPRemoveResult::make(Kind::aborted, what + " — restoring failed (" +
                                                            std::strerror(errno) +
                                                            "); backup kept at " + backup);
        return MCPRemoveResult::make(Kind::aborted, what + " — restored backup");
    };
    auto reread = FileIO::readRegularFile(file);
    const bool valid = reread && JSONTextEdit::validate(*reread);
    auto back = valid ? locate(*reread, scope) : Result<Located>(makeError("invalid"));
    if (!back || !back->complete()) {
        VRLog::error("Integrity check failed — restoring backup");
        return restore("Written file is not valid JSON");
    }
    if (serverNames(back->servers()) != expected) {
        VRLog::error("Integrity check: other servers missing — restoring backup");
        return restore("Other servers were affected");
    }
    VRLog::info("Removed MCP server '" + name + "'. Backup at: " + backup);
    return MCPRemoveResult::make(Kind::success);
}

} // namespace vantorel
