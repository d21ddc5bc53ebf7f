// The real window while another program rewrites config.json fifty times a
// second, with whole, wrong-typed and broken versions, half in place and
// half by rename: sessions opened with the sidebar's button come up, the
// window ends with the file's last version, and no backup beside the file is
// empty, repeated or a moment of the other program's writing.
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/config/VantorelConfig.h"
#include "support/FileRewriter.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/button.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace vantorel;
using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Starts from the default config's encoding, adds a key the config does not define, and dumps with
// fixed indentation, so the same size always yields the same text and backups can be matched to
// versions by string.
std::string settingsWithFontSize(const json& size) {
    json j = VantorelConfig{}.encode();
    j["defaultShell"] = "/bin/sh";
    j["homeDirectory"] = "~/development";
    j["terminalFontSize"] = size;
    j["//note"] = "kept by hand";
    return j.dump(2);
}

// First button in walk order with the "vr-new-session" class, or null.
Gtk::Button* newSessionButton(Gtk::Widget& root) {
    Gtk::Button* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* b = dynamic_cast<Gtk::Button*>(&w);
            b && !found && w.has_css_class("vr-new-session"))
            found = b;
    });
    return found;
}

} // namespace

TEST(ConfigRewrittenWhileTheWindowRuns, SessionsOpenAndTheLastVersionIsTakenIn) {
    // Static so the application outlives the test body.
    static auto app =
        Gtk::Application::create("dev.vantorel.configrewrite", Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    test::TempHome home;
    const std::string support = home.path() + "/.local/share/dev.vantorel";
    fs::create_directories(home.path() + "/development");
    // The defaults file and config are written before the window is built, so the window starts
    // from them.
    test::writeFile(support + "/user-defaults.ini", "[Defaults]\nalphaDisclaimerAccepted=true\n");
    const std::string path = support + "/config.json";
    test::writeFile(path, settingsWithFontSize(13));

    AppActions actions;
    SessionStore::OpenError error;
    // A file-backed store in the support directory; on failure the error's description is
    // reported.
    auto store = SessionStore::openFile(support + "/vantorel.store", &error);
    ASSERT_TRUE(store) << error.description;
    auto window = std::make_unique<MainWindow>(actions, *store);
    window->set_default_size(1200, 800);
    window->present();
    // Waits until the window is mapped and the sidebar button exists before the rewriting starts.
    ASSERT_TRUE(test::pumpUntil([&] { return window->get_mapped() && newSessionButton(*window); }));
    test::pumpFor(200ms);
    auto& manager = window->shell().sessionManager();

    // Wrong-typed and unparsable texts sit among the whole ones; the version with font size 17 is
    // the one the file must end with.
    test::FileRewriter other(path,
                             {settingsWithFontSize(14), settingsWithFontSize("big"),
                              settingsWithFontSize(15), "{\"defaultShell\": \"/bin/sh\", oops"},
                             settingsWithFontSize(17), 2500ms);
    // Each click must raise the session count by exactly one while the file is being rewritten.
    for (int i = 0; i < 4; ++i) {
        const size_t before = manager.sessions().size();
        auto* plus = newSessionButton(*window);
        ASSERT_NE(plus, nullptr);
        ASSERT_TRUE(test::clickOn(*plus));
        ASSERT_TRUE(test::pumpUntil([&] { return manager.sessions().size() == before + 1; }))
            << "session " << i + 1 << " did not open";
        // Off the button, as a hand moves on: a pointer already there would
        // not move again for the next click.
        ASSERT_EQ(std::system("xdotool mousemove 1 1 >/dev/null 2>&1"), 0);
        test::pumpFor(150ms);
    }
    // The config is judged only after the other program has stopped writing.
    ASSERT_TRUE(test::pumpUntil([&] { return other.finished(); }));
    ASSERT_TRUE(test::pumpUntil([&] { return VantorelConfig::load().terminalFontSize == 17; }))
        << "the last version was not taken in";
    EXPECT_EQ(VantorelConfig::load().defaultShell, "/bin/sh");
    // Compared as parsed JSON, so formatting does not matter but the hand-kept key must survive.
    EXPECT_EQ(json::parse(test::readFile(path)), json::parse(settingsWithFontSize(17)));

    const auto written = other.versions();
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(support)) {
        // rfind from position 0 is a prefix test; other files in the directory are ignored.
        if (entry.path().filename().string().rfind("config.json.backup-", 0) != 0)
            continue;
        const std::string text = test::readFile(entry.path().string());
        EXPECT_FALSE(text.empty()) << entry.path() << " is empty";
        // insert reports false for text already seen, which flags a repeated backup.
        EXPECT_TRUE(kept.insert(text).second) << entry.path() << " repeats another backup";
        EXPECT_TRUE(written.count(text)) << entry.path() << " holds a half-written file";
    }

    // The window is destroyed before the store it was built with is released.
    window->close();
    window->destroy();
    window.reset();
    store.reset();
    test::pumpFor(50ms);
}
