// The open panel's answer: a list of GFile objects created by GIO itself.
#include "platform/ChosenFiles.h"

#include <gio/gio.h>
#include <giomm/init.h>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Built through the C interface, as the panel does: no C++ wrapper exists
// for these objects beforehand, which is what broke wrapping them.
Glib::RefPtr<Gio::ListModel> panelAnswer(const std::vector<GFile*>& files) {
    GListStore* store = g_list_store_new(G_TYPE_FILE);
    for (GFile* file : files) {
        g_list_store_append(store, file);
        g_object_unref(file);
    }
    return Glib::wrap(G_LIST_MODEL(store), false);
}

} // namespace

TEST(ChosenFiles, LocalFilesGiveTheirPathsInPanelOrderAndRemoteOnesAreLeftOut) {
    Gio::init();
    const auto files = panelAnswer({g_file_new_for_path("/tmp/b notes.md"),
                                    g_file_new_for_uri("https://example.com/remote.json"),
                                    g_file_new_for_path("/tmp/a.json")});
    EXPECT_EQ(ChosenFiles::localPaths(files),
              (std::vector<std::string>{"/tmp/b notes.md", "/tmp/a.json"}));
    EXPECT_TRUE(ChosenFiles::localPaths(panelAnswer({})).empty());
    EXPECT_TRUE(ChosenFiles::localPaths({}).empty());
}
