// The window-wide drop overlay built in-process: one drop target per window,
// dropped files handed over as local paths in drop order.
#include "ui/WindowFileDropHandler.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/init.h>

#include "core/skins/SkinManager.h"
#include "support/Screenshot.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"

using namespace vantorel;
using test::initGtk;

namespace {

// Gathers the drop targets attached as controllers to the window's child, not to the window
// itself, and returns an empty list when there is no child. Each item taken from the model is
// released after the type check, so the pointers returned rely on the child still holding its
// controllers.
std::vector<GtkDropTarget*> dropTargets(Gtk::Window& window) {
    std::vector<GtkDropTarget*> found;
    GtkWidget* child = gtk_window_get_child(window.gobj());
    if (!child)
        return found;
    GListModel* controllers = gtk_widget_observe_controllers(child);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_DROP_TARGET(controller))
            found.push_back(GTK_DROP_TARGET(controller));
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return found;
}

// Fakes a drop by emitting the target's "drop" signal with a file-list value at (1,1) and returns
// the handler's accepted flag.
bool drop(GtkDropTarget* target, const std::vector<std::string>& uris) {
    GSList* files = nullptr;
    // Walking backwards while prepending keeps the list in the caller's order, so the handler sees
    // the first URI first.
    for (auto it = uris.rbegin(); it != uris.rend(); ++it)
        files = g_slist_prepend(files, g_file_new_for_uri(it->c_str()));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    // The value takes over the list and its files, so unsetting it below releases them.
    g_value_take_boxed(&value, files);
    gboolean accepted = FALSE;
    g_signal_emit_by_name(target, "drop", &value, 1.0, 1.0, &accepted);
    g_value_unset(&value);
    return accepted;
}

} // namespace

TEST(WindowFileDropHandler, OneOverlayPerWindowHandsOverLocalPathsInOrder) {
    initGtk();
    Gtk::Window window;
    std::vector<std::string> first, second;
    // With no child there is nothing to attach a target to, so this install has no effect.
    WindowFileDropHandler::install(window, [&](const auto& paths) { first = paths; });
    EXPECT_TRUE(dropTargets(window).empty()) << "no content yet: nothing installed";

    window.set_child(*Gtk::make_managed<Gtk::Box>());
    WindowFileDropHandler::install(window, [&](const auto& paths) { first = paths; });
    ASSERT_EQ(dropTargets(window).size(), 1u) << "a later install tries again";
    // The %20 must come back as a space in the local path.
    EXPECT_TRUE(drop(dropTargets(window)[0], {"file:///tmp/My%20Notes.txt", "file:///tmp/a.md"}));
    EXPECT_EQ(first, (std::vector<std::string>{"/tmp/My Notes.txt", "/tmp/a.md"}));

    WindowFileDropHandler::install(window, [&](const auto& paths) { second = paths; });
    ASSERT_EQ(dropTargets(window).size(), 1u) << "installing again only replaces the action";
    first.clear();
    EXPECT_TRUE(drop(dropTargets(window)[0], {"file:///tmp/b.txt"}));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"/tmp/b.txt"});

    second.clear();
    // A remote https URI has no local path, so the drop is refused.
    EXPECT_FALSE(drop(dropTargets(window)[0], {"https://example.org/remote.txt"}))
        << "no local file: the drop is refused and no action runs";
    EXPECT_TRUE(second.empty());
}

TEST(WindowFileDropHandler, HighlightTakesTheSkinsTealAtEachDrag) {
    initGtk();
    test::TempHome home;
    auto& skins = SkinManager::shared();
    // Writes a skin whose teal is pure red into the temporary user skins folder, then rediscovers
    // skins so that its ID can be activated.
    auto red = test::minimalSkin("red-teal");
    red["colors"] = {{"teal", "#ff0000"}};
    test::writeSkin(SkinManager::userSkinsDirectory(), "red-teal", red);
    skins.discoverSkins();

    Gtk::Window window;
    window.set_default_size(200, 120);
    window.set_child(*Gtk::make_managed<Gtk::Box>());
    WindowFileDropHandler::install(window, [](const auto&) {});
    window.present();
    const auto edgeDuringDrag = [&] {
        GdkDragAction action{};
        // Entering starts the highlight, and draining lets it be drawn before the screenshot.
        g_signal_emit_by_name(dropTargets(window)[0], "enter", 5.0, 5.0, &action);
        while (g_main_context_iteration(nullptr, false)) {
        }
        const test::Screenshot shot(window);
        // Inside the 2-pixel border along the content's top-left corner.
        const RGBA edge = shot.at(1, shot.height() / 2);
        // Leaving ends the drag, so the next call starts with a fresh enter.
        g_signal_emit_by_name(dropTargets(window)[0], "leave");
        return edge;
    };

    skins.setActiveSkinID("red-teal");
    const RGBA redEdge = edgeDuringDrag();
    // Colour channels run from 0 to 1, so a 0.3 margin separates a clear red from a green-led
    // teal.
    EXPECT_GT(redEdge.red, redEdge.green + 0.3) << "the skin's red teal";
    // Clearing the skin goes back to the built-in one; the border must read its teal again at this
    // drag.
    skins.setActiveSkinID(std::nullopt);
    const RGBA tealEdge = edgeDuringDrag();
    EXPECT_GT(tealEdge.green, tealEdge.red + 0.3) << "read anew: the built-in teal";
    window.destroy();
    while (g_main_context_iteration(nullptr, false)) {
    }
}
