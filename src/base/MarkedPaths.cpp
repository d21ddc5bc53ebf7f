// Marked paths written into a message and read back out of it.
#include "base/MarkedPaths.h"

#include <optional>

namespace vantorel {

namespace {

// Both mark characters share their first two bytes in UTF-8.
constexpr std::string_view kMarkLead = "\xEF\xB7";
constexpr size_t kMarkBytes = 3;
// A window's bound is never near this long; a longer run of digits is no
// mark of ours.
constexpr size_t kMaxBoundDigits = 9;

// Where the next mark character starts at or after `from`, or npos.
size_t nextMarkCharacter(std::string_view text, size_t from) {
    for (size_t at = text.find(kMarkLead, from); at != std::string_view::npos;
         at = text.find(kMarkLead, at + 1)) {
        const std::string_view here = text.substr(at, kMarkBytes);
        if (here == MarkedPaths::kOpen || here == MarkedPaths::kClose)
            return at;
    }
    return std::string_view::npos;
}

// The code a mark character met outside a whole mark is written as.
std::string_view markCodeOf(std::string_view markCharacter) {
    return markCharacter == MarkedPaths::kOpen ? "<U+FDD0>" : "<U+FDD1>";
}

struct Mark {
    std::string_view path;
    size_t maxCharacters = 0;
    size_t end = 0; // just past its kClose
};

// The whole mark opening at `at`, if one does.
std::optional<Mark> markAt(std::string_view text, size_t at) {
    if (text.substr(at, kMarkBytes) != MarkedPaths::kOpen)
        return std::nullopt;
    size_t i = at + kMarkBytes;
    size_t bound = 0;
    const size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digitsFrom < kMaxBoundDigits)
        bound = bound * 10 + static_cast<size_t>(text[i++] - '0');
    if (i == digitsFrom || i >= text.size() || text[i] != ':')
        return std::nullopt;
    const size_t pathFrom = i + 1;
    const size_t close = nextMarkCharacter(text, pathFrom);
    if (close == std::string_view::npos || text.substr(close, kMarkBytes) != MarkedPaths::kClose)
        return std::nullopt;
    return Mark{text.substr(pathFrom, close - pathFrom), bound, close + kMarkBytes};
}

} // namespace

std::string MarkedPaths::marked(std::string_view path, size_t maxCharacters) {
    std::string out(kOpen);
    out += std::to_string(maxCharacters);
    out += ':';
    size_t at = 0;
    for (size_t found = nextMarkCharacter(path, at); found != std::string_view::npos;
         found = nextMarkCharacter(path, at)) {
        out.append(path.substr(at, found - at));
        out += markCodeOf(path.substr(found, kMarkBytes));
        at = found + kMarkBytes;
    }
    out.append(path.substr(at));
    out += kClose;
    return out;
}

bool MarkedPaths::holdsMarks(std::string_view text) {
    return nextMarkCharacter(text, 0) != std::string_view::npos;
}

std::string MarkedPaths::rendered(std::string_view text, const Form& form) {
    size_t found = nextMarkCharacter(text, 0);
    if (found == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (; found != std::string_view::npos; found = nextMarkCharacter(text, at)) {
        out.append(text.substr(at, found - at));
        if (const auto mark = markAt(text, found)) {
            out += form(mark->path, mark->maxCharacters);
            at = mark->end;
        } else {
            out += markCodeOf(text.substr(found, kMarkBytes));
            at = found + kMarkBytes;
        }
    }
    out.append(text.substr(at));
    return out;
}

std::string MarkedPaths::forLog(std::string_view text) {
    return rendered(text, [](std::string_view path, size_t) { return std::string(path); });
}

} // namespace vantorel
