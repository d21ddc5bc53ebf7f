// Measures reading a 1.6 MB `claude mcp list` output, as a project whose
// .mcp.json holds long argument strings makes the tool print: some long
// server lines, some long lines without a separator, and ordinary lines.
// The figures at a quarter, half and the whole size show how the time grows.
#include "core/mcp/ClaudeMCPListParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using vantorel::ClaudeMCPListParser;

namespace {

constexpr size_t kTargetBytes = 1'600'000;
constexpr int kRuns = 9;

std::string output(size_t bytes) {
    std::string out = "Checking MCP server health…\n\n";
    const std::string longArgs = [] {
        std::string a;
        while (a.size() < 40'000)
            a += "--flag=value:with:colons path/to/some-file.json ";
        return a;
    }();
    for (int i = 0; out.size() < bytes; ++i) {
        if (i % 3 == 0)
            out += "long" + std::to_string(i) + ": node server.js " + longArgs + "- ✘ Failed\n";
        else if (i % 3 == 1)
            out += "  " + longArgs + "\n"; // a wrapped line: no separator
        for (int j = 0; j < 20; ++j)
            out += "s" + std::to_string(i) + "-" + std::to_string(j) +
                   ": npx -y @org/server - ✔ Connected\n";
    }
    return out;
}

double medianMs(const std::string& text, size_t& found) {
    std::vector<double> ms;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = Clock::now();
        found = ClaudeMCPListParser::parse(text).size();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main() {
    for (size_t bytes : {kTargetBytes / 4, kTargetBytes / 2, kTargetBytes}) {
        const std::string text = output(bytes);
        size_t found = 0;
        const double ms = medianMs(text, found);
        std::printf("claude mcp list output %7.2f MB: parse %7.2f ms (median of %d), %zu servers, "
                    "%.0f MB/s\n",
                    text.size() / 1e6, ms, kRuns, found, text.size() / 1e6 / (ms / 1e3));
    }
    return 0;
}
