// New Markdown and JSON documents of the add menu: their generated names and
// their creation in the session's folder.
#pragma once

#include "base/Result.h"
#include "models/SessionTab.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vantorel {

class NewDocument {
  public:
    // The number in a name is the current second modulo this.
    static constexpr long long kNumberModulus = 10000;
    // Names tried before giving up when the folder already holds them.
    static constexpr int kMaxAttempts = 64;
    static constexpr unsigned kFileMode = 0644;

    // word (lower-cased, every ".." then every "/" removed), "-", the whole
    // seconds since 1970 modulo 10000, and ".md" or ".json".
    static std::string generatedName(const std::string& word, TabKind::Case kase, TimePoint now);

    // What a new document holds: the text its editor treats as untouched,
    // so closing it unedited deletes it without asking.
    static std::string initialText(TabKind::Case kase, const std::string& filename);

    struct Options {
        std::function<TimePoint()> clock = [] { return Clock::now(); };
        // An index below `count`, drawn uniformly; empty: a random draw.
        std::function<size_t(size_t count)> draw;
    };

    // Creates the document in `directory` under a name no file there holds
    // yet, and returns its tab kind with the file's absolute path. `kase` is
    // markdown or json.
    static Result<TabKind> create(TabKind::Case kase, const std::string& directory,
                                  const Options& options);
    static Result<TabKind> create(TabKind::Case kase, const std::string& directory) {
        return create(kase, directory, Options{});
    }
};

} // namespace vantorel
