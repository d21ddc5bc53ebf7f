// Read-change-write of ~/.claude.json that never loses a byte of what it does not own.
#include "core/mcp/ClaudeConfigFile.h"

#include "core/VRLog.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <sys/stat.h>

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
        if (!std::isfinite(v)) {
            problem_ = "a number out of range (" + text.substr(0, 40) + ")";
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
    bool parse_error(std::size_t position, const std::string&, const Exception&) {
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

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = -1;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return id;
}

struct Snapshot {
    std::string text;
    json document;
    FileIdentity identity;
};

Result<Snapshot> readSnapshot() {
    const std::string path = ClaudeConfigFile::path();
    const FileIdentity before = identityOf(path);
    auto text = FileIO::readRegularFile(path);
    if (!text)
        return makeError(text.error());
    auto document = ClaudeConfigFile::parseStrict(*text);
    if (!document)
        return makeError("\"" + path + "\" " + document.error());
    return Snapshot{std::move(*text), std::move(*document), before};
}

// `text` ends up as exactly the bytes that reached the file.
Result<void> writeText(std::string& text) {
    if (ClaudeConfigFile::testHooks().beforeWrite)
        ClaudeConfigFile::testHooks().beforeWrite(text);
    auto written = FileIO::writeAtomically(ClaudeConfigFile::path(), text, 0600);
    if (written && ClaudeConfigFile::testHooks().afterWrite)
        ClaudeConfigFile::testHooks().afterWrite();
    return written;
}

std::set<std::string> serverNames(const json& servers) {
    std::set<std::string> names;
    for (const auto& [k, v] : servers.items())
        names.insert(k);
    return names;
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

Result<json> ClaudeConfigFile::readServer(const std::string& name) {
    auto snapshot = readSnapshot();
    if (!snapshot)
        return makeError(snapshot.error());
    const json& doc = snapshot->document;
    if (auto s = doc.find("mcpServers"); s != doc.end() && s->is_object())
        if (auto it = s->find(name); it != s->end())
            return *it;
    return json();
}

Result<void> ClaudeConfigFile::changeServer(const std::string& name, const ServerChange& change) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        auto snapshot = readSnapshot();
        if (!snapshot)
            return makeError(snapshot.error());
        json& doc = snapshot->document;
        auto servers = doc.find("mcpServers");
        if (servers != doc.end() && !servers->is_object())
            return makeError("\"" + path() +
                             "\" has an \"mcpServers\" value that is not an object");
        json current;
        if (servers != doc.end())
            if (auto it = servers->find(name); it != servers->end())
                current = *it;
        auto next = change(current);
        if (!next)
            return makeError(next.error());
        if (next->has_value())
            doc["mcpServers"][name] = **next;
        else if (servers != doc.end())
            servers->erase(name);
        std::string text;
        try {
            text = serialize(doc);
        } catch (const json::exception& e) {
            return makeError(std::string("Cannot serialise claude.json: ") + e.what());
        }
        // Claude Code may have written the file since we read it: start again
        // rather than put its older content back.
        if (identityOf(path()) != snapshot->identity)
            continue;
        return writeText(text);
    }
    return makeError("\"" + path() + "\" kept changing while we tried to write it");
}

MCPRemoveResult ClaudeConfigFile::removeServerWithBackup(const std::string& name) {
    using Kind = MCPRemoveResult::Kind;
    const std::string file = path();
    const std::string backup = file.substr(0, file.rfind('/') + 1) + kBackupPrefix +
                               std::to_string(static_cast<long long>(std::time(nullptr)));

    FileIdentity identity = identityOf(file);
    auto original = FileIO::readRegularFile(file);
    Result<void> copied = original ? Result<void>() : Result<void>(makeError(original.error()));
    if (copied) {
        struct stat st {};
        const mode_t mode = stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
        copied = FileIO::createExclusively(backup, *original, mode);
    }
    if (!copied) {
        VRLog::error("Backup failed before removing server " + name + ": " + copied.error());
        return MCPRemoveResult::make(Kind::backupFailed, copied.error());
    }

    auto doc = parseStrict(*original);
    std::string written;
    std::set<std::string> expected;
    for (int attempt = 0;; ++attempt) {
        if (!doc || !doc->contains("mcpServers") || !(*doc)["mcpServers"].is_object())
            return MCPRemoveResult::make(Kind::aborted, "Could not parse claude.json");
        json& servers = (*doc)["mcpServers"];
        if (!servers.contains(name))
            return MCPRemoveResult::make(Kind::success); // already gone from the file
        servers.erase(name);
        expected = serverNames(servers);
        try {
            written = serialize(*doc);
        } catch (const json::exception& e) {
            return MCPRemoveResult::make(Kind::aborted,
                                         std::string("Could not write claude.json: ") + e.what());
        }
        if (identityOf(file) == identity)
            break;
        if (attempt + 1 >= kWriteAttempts)
            return MCPRemoveResult::make(Kind::aborted,
                                         "claude.json kept changing — nothing was removed");
        // Claude Code wrote meanwhile: work on its newer content instead.
        auto snapshot = readSnapshot();
        doc = snapshot ? Result<json>(std::move(snapshot->document))
                       : Result<json>(makeError(snapshot.error()));
        if (snapshot)
            identity = snapshot->identity;
    }

    if (auto w = writeText(written); !w) {
        VRLog::error("Failed to write claude.json: " + w.error());
        return MCPRemoveResult::make(Kind::aborted,
                                     "Could not write claude.json — nothing changed");
    }

    // Verify what is on disk now; a restore may only replace our own write,
    // never something Claude Code wrote after us.
    auto restore = [&](const std::string& what) {
        auto now = FileIO::readRegularFile(file);
        if (!now || *now != written)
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
    auto back = reread ? parseStrict(*reread) : Result<json>(makeError(reread.error()));
    if (!back || !back->contains("mcpServers") || !(*back)["mcpServers"].is_object()) {
        VRLog::error("Integrity check failed — restoring backup");
        return restore("Written file is not valid JSON");
    }
    if (serverNames((*back)["mcpServers"]) != expected) {
        VRLog::error("Integrity check: other servers missing — restoring backup");
        return restore("Other servers were affected");
    }
    VRLog::info("Removed MCP server '" + name + "'. Backup at: " + backup);
    return MCPRemoveResult::make(Kind::success);
}

} // namespace vantorel
