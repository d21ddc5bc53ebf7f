// Line pattern "name: target - status", with the transport mark that the tool
// appends to remote targets (" (HTTP)", " (SSE)") taken off the address.
#include "core/mcp/ClaudeMCPListParser.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace vantorel {

namespace {

std::string trimBlanks(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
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

std::string group(icu::RegexMatcher& m, int32_t n, bool& ok) {
    UErrorCode status = U_ZERO_ERROR;
    const int64_t start = m.start64(n, status);
    if (U_FAILURE(status) || start < 0) {
        ok = false;
        return {};
    }
    std::string out;
    m.group(n, status).toUTF8String(out);
    return out;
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
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(output);
    icu::RegexMatcher matcher(u"^(.+?):\\s+(.+?)\\s+-\\s+(.+)$", text, UREGEX_MULTILINE, status);
    if (U_FAILURE(status))
        return found;
    while (matcher.find(status) && U_SUCCESS(status)) {
        bool ok = true;
        std::string name = group(matcher, 1, ok);
        std::string target = group(matcher, 2, ok);
        std::string statusText = group(matcher, 3, ok);
        if (!ok)
            continue;
        found.push_back({trimBlanks(name), withoutTransportMark(trimBlanks(target)),
                         statusFromText(statusText)});
    }
    return found;
}

} // namespace vantorel
