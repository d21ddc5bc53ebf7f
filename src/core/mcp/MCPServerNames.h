// Text rules for MCP server names: sanitising, first-party marks, list order, loose matching.
#pragma once

#include <string>

namespace vantorel {

struct MCPServerEntry;

class MCPServerNames {
  public:
    // Keeps letters, marks and digits of any script plus "-", "_", "." and
    // space, then at most the first kMaxCharacters user-perceived characters.
    static std::string sanitize(const std::string& name);
    static bool isFirstParty(const std::string& name);
    // First-party entries first, then by name in code point order after
    // canonical normalisation (case-sensitive).
    static bool orderBefore(const MCPServerEntry& a, const MCPServerEntry& b);
    // Case-insensitive containment; an empty text neither contains nor is contained.
    static bool containsIgnoringCase(const std::string& haystack, const std::string& needle);

    static constexpr int kMaxCharacters = 64;
    static constexpr const char* kFirstPartyMark = "korrimal";
};

} // namespace vantorel
