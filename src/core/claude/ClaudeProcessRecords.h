// What a running Claude Code CLI records about itself: one file per process
// in ~/.claude/sessions, named by its process id, naming the session the
// process works in now (it changes with "/clear" and "/resume") and its
// folder. Files of processes that have ended, or whose process id now
// belongs to another program, are left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeProcessRecords {
  public:
    struct Record {
        int pid = 0;
        std::string sessionId;
        std::string cwd;
        // The process's start time as the kernel counts it, when recorded.
        std::optional<std::string> processStart;
    };

    // "~/.claude/sessions", from HOME at the moment of the call.
    static std::string folder();
    // The records of the CLI processes running now.
    static std::vector<Record> running();
    // One record file's content, when it names a process and a session.
    static std::optional<Record> parse(const std::string& text);
};

} // namespace vantorel
