// The About and settings views built in-process: their texts, links and the
// notifications the settings buttons post.
#include "core/NotificationCenter.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/SettingsView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/linkbutton.h>

#include <filesystem>

using namespace vantorel;

using test::initGtk;
using test::labelTexts;
using test::walk;

// Each fixed text only has to appear somewhere among the view's labels, in any order; the link
// check below is stricter.
TEST(AboutView, ShowsTheFixedTextsAndLinks) {
    initGtk();
    AboutView view;
    const auto texts = labelTexts(view);
    for (const char* expected :
         {"Vantorel", "v0.1.0-alpha",
          "AI-first terminal for Claude Code sessions,\nMCP integration, and Korrimal.",
          "Made by the Vantorel developers", "vantorel.dev", "Send Feedback"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    std::vector<std::string> links;
    walk(view, [&](Gtk::Widget& w) {
        // Only LinkButton widgets are collected, so a plain label showing the same address does
        // not count as a link.
        if (auto* link = dynamic_cast<Gtk::LinkButton*>(&w))
            links.push_back(link->get_uri());
    });
    // This is an exact vector comparison: both URIs must appear in this walk order, and no other
    // link button may exist.
    EXPECT_EQ(links,
              (std::vector<std::string>{"https://vantorel.dev", "https://vantorel.dev/feedback"}));
}

TEST(SettingsView, WritesDefaultsShowsPathsAndEachButtonPostsItsFile) {
    initGtk();
    // TempHome is created before the view, so the default config file the view writes lands in the
    // temporary home checked below.
    test::TempHome home;
    std::vector<std::string> posted;
    // Each openFile post is recorded, with an empty string when no object is attached, so a post
    // without an object still shows up in the comparison.
    auto c = NotificationCenter::defaultCenter().observe(
        Notifications::openFile,
        [&](const auto& object) { posted.push_back(object.value_or("")); });
    SettingsView view;
    EXPECT_TRUE(std::filesystem::exists(home.file(".local/share/dev.vantorel/config.json")));
    const auto texts = labelTexts(view);
    for (const char* expected : {"~/.claude", "~/.claude/projects", "Open claude.json",
                                 "Open Claude Settings", "Open Vantorel Config"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    walk(view, [](Gtk::Widget& w) {
        if (auto* button = dynamic_cast<Gtk::Button*>(&w))
            g_signal_emit_by_name(button->gobj(), "clicked");
    });
    // The observer captures the local vector by reference, so it is disconnected before the test
    // ends and the vector goes away.
    c.disconnect();
    EXPECT_EQ(posted, (std::vector<std::string>{"~/.claude.json", "~/.claude/settings.json",
                                                "config.json"}));
}
