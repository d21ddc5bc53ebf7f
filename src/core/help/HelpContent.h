// The help sheet's fixed text: sections of key and description rows, with the
// keys written as a Linux user presses them.
#pragma once

#include <string>
#include <vector>

namespace vantorel {

class HelpContent {
  public:
    struct Row {
        std::string key;
        std::string description;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
    };
    struct Link {
        std::string title;
        std::string symbol; // system symbol name; the UI maps it to an icon
        std::string url;
    };

    static constexpr const char* kTitle = "Vantorel Help";
    static constexpr const char* kFeedbackTitle = "Feedback";

    // In display order. Menu keys come from the menu commands' own bindings
    // and the config path from the support folder, both read at call time.
    static std::vector<Section> sections();
    static std::vector<Link> feedbackLinks();
    static std::string footer();
};

} // namespace vantorel
