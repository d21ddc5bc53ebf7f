// Folding and bounding of the notice strip's lines.
#include "core/shell/NoticeLines.h"

#include <algorithm>

namespace vantorel {

void NoticeLines::add(const std::string& text) {
    const auto held =
        std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
    // rotate moves the held line to the end and keeps the others in order; its id is kept.
    // Example: with A, B, C, adding A gives B, C, A and A's count becomes 2.
    if (held != lines_.end()) {
        ++held->count;
        std::rotate(held, held + 1, lines_.end());
        repeated_.emit(lines_.back());
        return;
    }
    // The oldest line goes before the push, so the list never exceeds kMaxLines. A repeated text
    // drops nothing.
    if (lines_.size() == kMaxLines) {
        const uint64_t oldest = lines_.front().id;
        lines_.erase(lines_.begin());
        removed_.emit(oldest);
    }
    // Ids only grow, even across clear, so no id is reused.
    lines_.push_back({nextId_++, text, 1});
    added_.emit(lines_.back());
}

void NoticeLines::clear() {
    if (lines_.empty())
        return;
    lines_.clear();
    cleared_.emit();
}

} // namespace vantorel
