// What a reader sees of a label: its drawn characters from left to right.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::test {

// The label's characters in the order its layout draws them, left to
// right; characters drawn with no width (direction marks and isolates)
// are left out. The label must be on screen. A name reads in the order of its characters when this
// holds them in that order; right-to-left letters come out reversed, as
// they are read from the right.
inline std::string visualText(Gtk::Label& label) {
    // Off screen a label has no real font: every character gets the same
    // width in the order of the text, which would prove nothing.
    if (!label.get_mapped()) {
        ADD_FAILURE() << "the label is not on screen: " << label.get_text().raw();
        return {};
    }
    const std::string text = label.get_text();
    const auto layout = label.get_layout();
    std::vector<std::pair<int, std::string>> drawn;
    for (const char* p = text.c_str(); *p;) {
        const char* next = g_utf8_next_char(p);
        const auto place = layout->index_to_pos(static_cast<int>(p - text.c_str()));
        const std::string character(p, next);
        p = next;
        if (place.get_width() == 0)
            continue;
        // A right-to-left character's rectangle runs leftwards from its x.
        const int left = std::min(place.get_x(), place.get_x() + place.get_width());
        drawn.emplace_back(left, character);
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [x, character] : drawn)
        out += character;
    return out;
}

} // namespace vantorel::test
