// The main window's MCP page while the real Claude Code CLI adds servers
// beside it: they appear without a click, and the page goes on taking the
// keys a person types meanwhile.
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionStore.h"
#include "core/mcp/FileReadThrottle.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/MCPTestSupport.h"
#include "support/DesktopDriver.h"
#include "support/GtkWarnings.h"
#include "support/Peers.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPTextEditor.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace vantorel;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MCPFollowWindow : public ::testing::Test {
  protected:
    // Creates the application once for the whole suite and keeps it in the static `app_`, so it
    // outlives each fixture instance; GTK is initialised after it exists.
    static void SetUpTestSuite() {
        app_ =
            Gtk::Application::create("dev.vantorel.mcpfollow", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    // All the files go into the temporary home before `MainWindow` is built, so the window finds
    // them in place when it is constructed.
    void SetUp() override {
        fs::create_directories(home_.file("development"));
        test::writeFile(home_.file(".local/share/dev.vantorel/user-defaults.ini"),
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        // `claude mcp list` finds nothing: what shows comes from the files.
        test::installFakeClaude(home_, "#!/bin/sh\nexit 0\n");
        // The global file has no `mcpServers` key, so the page starts empty; the test relies on
        // this when it checks for "No MCP servers configured".
        test::writeFile(home_.file(".claude.json"), R"({"numStartups": 1})");
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        window_->present();
        // Mapped alone is not enough: the later clicks and typing go through the X server, so the
        // X window must exist and be viewable.
        ASSERT_TRUE(test::pumpUntil([&] {
            return window_->get_mapped() && !test::xWindowOf(*window_).empty() &&
                   test::isViewable(test::xWindowOf(*window_));
        }));
    }
    // Destroys the window, then runs the main loop briefly so work still queued for it finishes
    // before the next test starts.
    void TearDown() override {
        if (window_)
            window_->destroy();
        window_.reset();
        test::pumpFor(50ms);
    }

    // Walks the whole window on every call and returns the last mapped `MCPConfigView` it finds,
    // or null. It is looked up afresh each time because the views can be rebuilt while the loop
    // runs.
    MCPConfigView* page() {
        MCPConfigView* found = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<MCPConfigView*>(&w); p && p->get_mapped())
                found = p;
        });
        return found;
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MCPFollowWindow, ServersTheCliAddsAppearWithoutAClickWhileThePageTakesTyping) {
    // Skips unless the peer binary exists and is executable.
    if (access(test::peerBinary("claude").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::WarningsAreFatal strict;
    constexpr int kAdds = 10;

    auto* mcp = test::buttonWithText(*window_, "MCP");
    ASSERT_NE(mcp, nullptr);
    ASSERT_TRUE(test::clickOn(*mcp));
    ASSERT_TRUE(test::pumpUntil([&] { return page() != nullptr; })) << "the MCP page never showed";
    const auto shown = test::labelTexts(*page());
    ASSERT_NE(std::find(shown.begin(), shown.end(), "No MCP servers configured"), shown.end());
    auto& box = page()->addSection().editor();
    ASSERT_TRUE(test::focusWindowOf(*window_));
    ASSERT_TRUE(test::clickOn(box.textView()));
    ASSERT_TRUE(test::pumpUntil([&] { return box.textView().has_focus(); }));

    auto& registry = window_->shell().mcpRegistry();
    // A baseline, so only the file rereads caused by this run are counted.
    const uint64_t readsBefore = registry.rereadCount();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> added = false, typing = false;
    // The CLI adds run one after another off the main thread, so the main loop stays free to
    // handle the keys and the file changes; `added` is set only once all ten calls have returned.
    std::thread adder([&] {
        for (int i = 0; i < kAdds; ++i)
            test::runClaudeCli(
                {"mcp", "add", "-s", "user", "cli-" + std::to_string(i), "--", "/bin/true"});
        added = true;
    });
    // A person typing into the paste box, a key at a time, until the last
    // add is over.
    std::string typed;
    std::thread typist([&] {
        const std::string words = "typed while servers arrive ";
        // Keeps typing until the adds are over and at least one whole pass of the phrase has gone
        // in; `i % words.size()` wraps it around. `typed` is written only by this thread and read
        // only after the join.
        for (size_t i = 0; !added || typed.size() < words.size(); ++i) {
            const std::string key(1, words[i % words.size()]);
            test::capture("xdotool type " + test::shellWord(key));
            typed += key;
        }
        typing = true;
    });
    // True only when every one of the ten cards exists and is mapped; `page()` is looked up again
    // for each card.
    const auto cardsShown = [&] {
        for (int i = 0; i < kAdds; ++i) {
            auto* card = page() ? page()->card("cli-" + std::to_string(i)) : nullptr;
            if (!card || !card->get_mapped())
                return false;
        }
        return true;
    };
    // Both flags are checked first, so the joins below do not block while the main loop is needed.
    const bool allShown = test::pumpUntil([&] { return added && typing && cardsShown(); }, 300s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    adder.join();
    typist.join();
    ASSERT_TRUE(allShown) << "servers the CLI added did not appear on the page";
    ASSERT_TRUE(test::pumpUntil([&] { return box.text() == typed; }))
        << "keys typed meanwhile were lost: \"" << box.text() << "\"";
    const uint64_t reads = registry.rereadCount() - readsBefore;
    std::printf("%d adds and %zu keys in %lld ms: %llu reads of the files\n", kAdds, typed.size(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                static_cast<unsigned long long>(reads));
    EXPECT_GE(reads, 1u);
    // The rereads are bounded by the throttle. For example, with a 500 ms interval, 12 s of
    // activity allows at most 24 + 1 = 25 rereads.
    EXPECT_LE(reads, static_cast<uint64_t>(elapsed / FileReadThrottle::kInterval) + 1);
    // The registry was empty before the run, so its first ten entries are the added servers, each
    // read from the global file.
    for (int i = 0; i < kAdds; ++i)
        EXPECT_EQ(registry.servers().at(static_cast<size_t>(i)).source, ConfigSource::claudeJson);
}
