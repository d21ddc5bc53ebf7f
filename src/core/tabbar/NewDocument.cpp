// Generated document names and exclusive creation of new documents.
#include "core/tabbar/NewDocument.h"

#include "core/PathText.h"
#include "core/SessionManager.h"
#include "platform/FileIO.h"

#include <glib.h>

#include <random>

namespace vantorel {

namespace {

void removeAll(std::string& text, const std::string& piece) {
    // Searching again from the erase point catches pieces formed by the join: "...." loses its
    // first ".." and the next ".." is found at the same spot, leaving "".
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

size_t randomIndex(size_t count) {
    // Seeded once per thread; count must be at least one.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(engine);
}

long long secondNumber(TimePoint now) {
    // duration_cast truncates toward zero; the modulus keeps 0..9999 even
    // for a clock set before 1970.
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // For -3 seconds: -3 % 10000 is -3, plus 10000 is 9997, and 9997 % 10000 stays 9997.
    return ((seconds % NewDocument::kNumberModulus) + NewDocument::kNumberModulus) %
           NewDocument::kNumberModulus;
}

std::string nameWithNumber(const std::string& word, TabKind::Case kase, long long number) {
    // Lower-cases by GLib's Unicode rules; a null result leaves an empty word, so "Notes" with
    // markdown and 1234 gives "notes-1234.md".
    gchar* lower = g_utf8_strdown(word.c_str(), static_cast<gssize>(word.size()));
    std::string cleaned = lower ? lower : "";
    g_free(lower);
    removeAll(cleaned, "..");
    removeAll(cleaned, "/");
    return cleaned + "-" + std::to_string(number) + (kase == TabKind::Case::json ? ".json" : ".md");
}

} // namespace

std::string NewDocument::generatedName(const std::string& word, TabKind::Case kase, TimePoint now) {
    return nameWithNumber(word, kase, secondNumber(now));
}

std::string NewDocument::initialText(TabKind::Case kase, const std::string& filename) {
    // Markdown opens with a heading of the file name and a blank line.
    return kase == TabKind::Case::json ? "{}\n" : "# " + filename + "\n\n";
}

Result<TabKind> NewDocument::create(TabKind::Case kase, const std::string& directory,
                                    const Options& options) {
    if (kase != TabKind::Case::markdown && kase != TabKind::Case::json)
        return makeError("Failed to create new document: not a document kind");
    std::string folder = expandTilde(directory);
    // Trailing slashes go, but "/" alone stays; a path still relative after tilde expansion is
    // refused.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.front() != '/' || !FileIO::isDirectory(folder))
        return makeError("Failed to create new document: no folder at " + directory);

    const auto& words = SessionTab::nicknames(kase);
    const size_t drawn =
        options.draw ? options.draw(words.size()) % words.size() : randomIndex(words.size());
    // An empty clock falls back to the current time.
    const long long number = secondNumber(options.clock ? options.clock() : Clock::now());
    // A name already taken would make the new tab adopt somebody's file as
    // its own and delete it when closed: the other words of the list come
    // next, then the following numbers.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // With 8 words and draw 5, attempts 0 to 2 try words 5 to 7 and attempt 3 wraps to word 0;
        // attempts 8 to 15 use the number plus one, still modulo 10000.
        const size_t index = (drawn + static_cast<size_t>(attempt)) % words.size();
        const long long n =
            (number + attempt / static_cast<long long>(words.size())) % kNumberModulus;
        const std::string name = nameWithNumber(words[index], kase, n);
        // A name isFilenameSafe rejects ends creation at once instead of moving to the next word.
        if (!SessionManager::isFilenameSafe(name))
            return makeError("Failed to create new document: unsafe name " + name);
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        if (FileIO::exists(path))
            continue;
        auto created = FileIO::createExclusively(path, initialText(kase, name), kFileMode);
        if (created)
            return kase == TabKind::Case::json ? TabKind::json(name, path)
                                               : TabKind::markdown(name, path);
        // When the file now exists, another creator won the name and the loop moves on.
        if (!FileIO::exists(path)) // a failure other than a lost race for the name
            return makeError("Failed to create new document: " + created.error());
    }
    // Reached only after all 64 attempts found their names taken.
    return makeError("Failed to create new document: every name is taken in " + folder);
}

} // namespace vantorel
