// Window frame autosave in the user defaults.
#include "platform/WindowFrame.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

using namespace vantorel;

namespace {

// How often the user-defaults file was opened and replaced since the last look.
class DefaultsFileEvents {
  public:
    // The watch is on the folder rather than the file, so events are still counted after a rename
    // replaces the file.
    explicit DefaultsFileEvents(const std::string& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO);
    }
    ~DefaultsFileEvents() { close(fd_); }
    struct Counts {
        int opened = 0;
        int replaced = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    Counts take() {
        Counts counts;
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        // With IN_NONBLOCK, read fails once the queue is empty, which ends the loop instead of
        // blocking it.
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // `len` is zero for events on the watched folder itself, which carry no name.
                if (event->len && std::strcmp(event->name, "user-defaults.ini") == 0) {
                    counts.opened += (event->mask & IN_OPEN) != 0;
                    counts.replaced += (event->mask & IN_MOVED_TO) != 0;
                }
                // Each record is the fixed header plus `len` bytes of padded name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

  private:
    int fd_;
};

// Lets gtest print the counts in a failure message.
std::ostream& operator<<(std::ostream& out, const DefaultsFileEvents::Counts& counts) {
    return out << counts.opened << " opened, " << counts.replaced << " replaced";
}

} // namespace

TEST(WindowFrame, SavedFrameComesBackAndKeepsTheOtherDefaults) {
    test::TempHome home;
    EXPECT_FALSE(WindowFrame::load(900, 600)) << "nothing stored: the default size";
    ASSERT_TRUE(UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true));
    ASSERT_TRUE((WindowFrame{1400, 900, true}.save()));
    const auto frame = WindowFrame::load(900, 600);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 1400);
    EXPECT_EQ(frame->height, 900);
    EXPECT_TRUE(frame->maximized);
    EXPECT_EQ(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted), true);
}

TEST(WindowFrame, UnusableStoredSizesGiveTheDefaultSize) {
    // Each pair is a width and a height; every pair must make load return no frame.
    const std::pair<const char*, const char*> cases[] = {
        {"100", "800"},   // narrower than the window may be
        {"1200", "-5"},   // negative
        {"99999", "800"}, // past any screen
        {"wide", "800"},  // not a number
        {"1200", ""},     // empty
    };
    for (const auto& [width, height] : cases) {
        // A fresh home for each case, so no earlier file can satisfy the load.
        test::TempHome home;
        test::writeFile(home.file(".local/share/dev.vantorel/user-defaults.ini"),
                        std::string("[Defaults]\nwindowWidth=") + width +
                            "\nwindowHeight=" + height + "\n");
        EXPECT_FALSE(WindowFrame::load(900, 600)) << width << "x" << height;
    }
}

// The frame's three keys are read with one read of the file and written with
// one rewrite of it, at start and at close alike.
TEST(WindowFrame, OneReadAndOneRewriteOfTheDefaultsPerFrame) {
    test::TempHome home;
    // Writes the file before the watch starts, so this write is not counted and the save below has
    // an existing file to open.
    ASSERT_TRUE(UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true));
    DefaultsFileEvents events(home.file(".local/share/dev.vantorel"));

    ASSERT_TRUE((WindowFrame{1400, 900, true}.save()));
    // Saving opens the file once and replaces it once, through a rename into the folder.
    EXPECT_EQ(events.take(), (DefaultsFileEvents::Counts{1, 1}));
    ASSERT_TRUE(WindowFrame::load(900, 600));
    // Loading opens the file once and never rewrites it.
    EXPECT_EQ(events.take(), (DefaultsFileEvents::Counts{1, 0}));
    EXPECT_EQ(UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted), true);
}
