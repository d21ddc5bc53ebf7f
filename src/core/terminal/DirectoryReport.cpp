// Directory reports from shells.
#include "core/terminal/DirectoryReport.h"

#include "platform/SupportPaths.h"

#include <sys/stat.h>

#include <vector>

namespace vantorel {

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kTmp = "/tmp";

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns nothing for an escape cut short at the end, a non-hex digit, or "%00". For example,
// "p%20q" gives "p q". A trailing "%20" passes the length check, since i + 2 is then the last
// index.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0')
            return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

// The path of a file URL, or nothing when it does not parse.
std::optional<std::string> fileURLPath(std::string_view url) {
    std::string_view rest = url.substr(kFileScheme.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view path = rest.substr(slash);
    if (const auto end = path.find_first_of("?#"); end != std::string_view::npos)
        path = path.substr(0, end);
    return percentDecoded(path);
}

} // namespace

// Examples: "/a/./b/../c/" gives "/a/c", "/.." gives "/", "../x" stays "../x", and "a/.." gives
// ".". The `<=` loop reads the piece after the last slash and stops with start at size + 1.
std::string DirectoryReport::lexicallyNormal(const std::string& path) {
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

std::string DirectoryReport::pathFromReport(const std::string& report) {
    // Plain paths are normalised. A file URL that fails to parse is returned as the raw report,
    // not normalised.
    if (report.rfind(kFileScheme, 0) != 0)
        return lexicallyNormal(report);
    const auto path = fileURLPath(report);
    return path ? lexicallyNormal(*path) : report;
}

bool DirectoryReport::passesLocationTest(const std::string& path, const std::string& home) {
    // An empty home skips the home test, leaving only the "/tmp" prefix.
    if (!home.empty() && path.rfind(home, 0) == 0)
        return true;
    return path.rfind(kTmp, 0) == 0;
}

// Home is normalised too, so a home given as "/home/u/" still matches "/home/u/x". The final check
// is stat alone, which succeeds for any existing entry.
std::optional<std::string> DirectoryReport::accepted(const std::string& report,
                                                     const std::string& home) {
    const std::string path = pathFromReport(report);
    if (!passesLocationTest(path, lexicallyNormal(home)))
        return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return path;
}

// The home folder is read anew on every call.
std::optional<std::string> DirectoryReport::accepted(const std::string& report) {
    return accepted(report, SupportPaths::homeDirectory());
}

} // namespace vantorel
