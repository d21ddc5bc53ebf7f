// Lines "name: target - status", with the transport mark that the tool
// appends to remote targets (" (HTTP)", " (SSE)") taken off the address.
#include "core/mcp/ClaudeMCPListParser.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>
#include <string_view>

namespace vantorel {

namespace {

std::string trimBlanks(std::string s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string withoutTransportMark(std::string target) {
    for (const char* mark : {" (HTTP)", " (SSE)"}) {
        const std::string m(mark);
        if (target.size() > m.size() && target.compare(target.size() - m.size(), m.size(), m) == 0)
            return trimBlanks(target.substr(0, target.size() - m.size()));
    }
    return target;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// One line "name: target - status": the name ends at the first colon
// followed by a blank, the target at the first dash with blanks on both
// sides. Each byte is looked at a fixed number of times, so a long line
// without a separator costs no more than reading it.
std::optional<DiscoveredServer> parseLine(std::string_view line) {
    size_t colon = 1;
    while (colon + 1 < line.size() && !(line[colon] == ':' && isBlank(line[colon + 1])))
        ++colon;
    if (colon + 1 >= line.size())
        return std::nullopt;
    size_t targetBegin = colon + 1;
    while (targetBegin < line.size() && isBlank(line[targetBegin]))
        ++targetBegin;
    size_t lastText = line.size();
    while (lastText > 0 && isBlank(line[lastText - 1]))
        --lastText;
    for (size_t dash = targetBegin + 2; dash + 2 < lastText + 1 && dash < line.size(); ++dash) {
        if (line[dash] != '-' || !isBlank(line[dash - 1]) || dash + 1 >= line.size() ||
            !isBlank(line[dash + 1]))
            continue;
        size_t targetEnd = dash - 1;
        while (targetEnd > targetBegin && isBlank(line[targetEnd - 1]))
            --targetEnd;
        if (targetEnd == targetBegin || lastText <= dash + 1)
            continue;
        const std::string name = trimBlanks(std::string(line.substr(0, colon)));
        const std::string target(line.substr(targetBegin, targetEnd - targetBegin));
        const std::string status = trimBlanks(std::string(line.substr(dash + 1)));
        return DiscoveredServer{name, withoutTransportMark(target),
                                ClaudeMCPListParser::statusFromText(status)};
    }
    return std::nullopt;
}

} // namespace

MCPStatus ClaudeMCPListParser::statusFromText(const std::string& statusText) {
    icu::UnicodeString lower = icu::UnicodeString::fromUTF8(statusText);
    lower.toLower(icu::Locale::getRoot());
    if (lower.indexOf(u"connected") >= 0)
        return MCPStatus::connected();
    if (lower.indexOf(u"authentication") >= 0)
        return MCPStatus::needsAuth();
    if (lower.indexOf(u"failed") >= 0)
        return MCPStatus::failed(statusText);
    return MCPStatus::unknown();
}

std::vector<DiscoveredServer> ClaudeMCPListParser::parse(const std::string& output) {
    std::vector<DiscoveredServer> found;
    const std::string_view text(output);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto server = parseLine(text.substr(begin, end - begin)))
            found.push_back(std::move(*server));
        begin = end + 1;
    }
    return found;
}

} // namespace vantorel
