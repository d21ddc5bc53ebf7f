// Chrome drawing pixel by pixel (nearest-neighbour stretching and tiling)
// and the skin selector built in-process against sealed skin folders.
#include "ui/theme/ThemedStyles.h"
#include "core/config/VantorelConfig.h"
#include "core/skins/SkinManager.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "ui/settings/SkinSelectorView.h"
#include "ui/theme/NineSlicePainter.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "support/WidgetTree.h"

using namespace vantorel;
using test::initGtk;
using test::walk;

namespace {

// Decoded images carry the drawing form too; images made otherwise do not.
bool withDrawingForm = false;

// Builds a chrome asset from pixels written as 0xRRGGBBAA, unpacking each into four bytes in R, G,
// B, A order, so 0xff000080 becomes ff, 00, 00, 80.
ResolvedChromeAsset asset(int width, int height, const std::vector<uint32_t>& pixels,
                          EdgeInsets insets, bool tiling) {
    auto image = std::make_shared<ChromeImage>();
    image->width = width;
    image->height = height;
    for (uint32_t p : pixels)
        for (int shift : {24, 16, 8, 0})
            image->rgba.push_back(static_cast<uint8_t>(p >> shift));
    // Only with the flag set does the image carry premultiplied bytes up front; without it the
    // painter has to make them itself at the first paint, and the test below runs both ways.
    if (withDrawingForm)
        image->premultiplied = ChromeImage::premultiply(image->rgba);
    return ResolvedChromeAsset{image, insets, 0, std::nullopt, tiling};
}

// The frame's pixels as 0xRRGGBBAA, row by row.
std::vector<uint32_t> draw(const ResolvedChromeAsset& a, int width, int height) {
    // Paints into a Cairo ARGB32 surface and reads it back row by row through the stride, which
    // can be wider than width times four bytes.
    auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
    NineSlicePainter::paint(Cairo::Context::create(surface), a, width, height);
    // Flushing makes pending drawing land in the surface's memory before get_data is read.
    surface->flush();
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(surface->get_data() + y * surface->get_stride());
        for (int x = 0; x < width; ++x)
            out.push_back((row[x] << 8) | (row[x] >> 24)); // opaque: ARGB to RGBA
    }
    return out;
}

// Opaque red, green, blue and white in the same 0xRRGGBBAA form that asset and draw use.
constexpr uint32_t R = 0xff0000ff, G = 0x00ff00ff, B = 0x0000ffff, W = 0xffffffff;

} // namespace

TEST(NineSlicePainter, ScalesWithoutSmoothingAndTilesWhenAsked) {
    for (bool form : {false, true}) {
        SCOPED_TRACE(form ? "drawn from the decoded form" : "converted at the first paint");
        // The global is read inside asset, so it must be set before any asset of this round is
        // built.
        withDrawingForm = form;
        // Translucent pixels are drawn premultiplied.
        EXPECT_EQ(draw(asset(1, 1, {0xff000080}, {}, false), 2, 1),
                  (std::vector<uint32_t>{0x80000080, 0x80000080}));
        const auto pair = asset(2, 1, {R, B}, {}, false);
        // Stretched from 2 to 6 pixels, each source pixel covers three whole pixels with no
        // blended colour between them.
        EXPECT_EQ(draw(pair, 6, 1), (std::vector<uint32_t>{R, R, R, B, B, B}));
        const auto tiledPair = asset(2, 1, {R, B}, {}, true);
        // Tiling repeats the image at its own size instead: R, B three times across 6 pixels.
        EXPECT_EQ(draw(tiledPair, 6, 1), (std::vector<uint32_t>{R, B, R, B, R, B}));

        // 3x3 image, one-pixel bands: corners red, edges green, middle blue.
        const auto framed = asset(3, 3, {R, G, R, G, B, G, R, G, R}, {1, 1, 1, 1}, false);
        // Insets of one keep the 1x1 corners, stretch the edges over the 3 middle columns and 2
        // middle rows, and fill the 3x2 middle with blue.
        EXPECT_EQ(draw(framed, 5, 4), (std::vector<uint32_t>{
                                          R, G, G, G, R, //
                                          G, B, B, B, G, //
                                          G, B, B, B, G, //
                                          R, G, G, G, R, //
                                      }));
        // Corners stay single while a two-pixel middle repeats.
        const auto stripes = asset(4, 1, {W, R, B, W}, {0, 1, 0, 1}, true);
        // Width 7 is one pixel of left band, five of middle and one of right band; the R, B middle
        // tiles to R, B, R, B, R.
        EXPECT_EQ(draw(stripes, 7, 1), (std::vector<uint32_t>{W, R, B, R, B, R, W}));
    }
    // Resets the global so assets built by later tests carry no premultiplied form.
    withDrawingForm = false;
}

// A frame's chrome is drawn once for its image and size: the same node while
// they hold, so the toolkit sees nothing changed; a new size or image is
// drawn anew, at that size.
TEST(NineSliceNode, KeepsTheDrawingWhileTheImageAndSizeHold) {
    initGtk();
    NineSliceNode chrome;
    const auto appended = [&](const ResolvedChromeAsset& a, int width, int height) {
        auto snapshot = Gtk::Snapshot::create();
        chrome.append(snapshot, a, width, height);
        // Each snapshot's node is owned here and unreferenced when the pointer goes, so comparing
        // pointers tells whether the same node came back.
        return std::unique_ptr<GskRenderNode, decltype(&gsk_render_node_unref)>(
            gtk_snapshot_to_node(snapshot->gobj()), gsk_render_node_unref);
    };
    // Draws a render node the same way draw reads a Cairo surface, so the node's pixels can be
    // compared with the painter's directly.
    const auto pixels = [](GskRenderNode* node, int width, int height) {
        auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
        auto cr = Cairo::Context::create(surface);
        gsk_render_node_draw(node, cr->cobj());
        surface->flush();
        std::vector<uint32_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(
                    surface->get_data() + y * surface->get_stride())[x];
                out.push_back((p << 8) | (p >> 24));
            }
        return out;
    };
    const auto framed = asset(3, 3, {R, G, R, G, B, G, R, G, R}, {1, 1, 1, 1}, false);
    const auto first = appended(framed, 5, 4);
    ASSERT_TRUE(first);
    // The same asset at the same size gives back the identical node, not merely an equal drawing.
    EXPECT_EQ(appended(framed, 5, 4).get(), first.get());
    EXPECT_EQ(pixels(first.get(), 5, 4), draw(framed, 5, 4));

    // A new size must produce a new node drawn at that size, 6x3 here.
    const auto wider = appended(framed, 6, 3);
    EXPECT_NE(wider.get(), first.get());
    EXPECT_EQ(pixels(wider.get(), 6, 3), draw(framed, 6, 3));

    const auto other = asset(3, 3, {B, G, B, G, R, G, B, G, B}, {1, 1, 1, 1}, false);
    // A different image at an unchanged size must also produce a new node.
    const auto reskinned = appended(other, 6, 3);
    EXPECT_NE(reskinned.get(), wider.get());
    EXPECT_EQ(pixels(reskinned.get(), 6, 3), draw(other, 6, 3));
}

TEST(ThemedStyles, AnExistingButtonKeepsItsContentInsideTheFrame) {
    initGtk();
    Gtk::Button button("Go");
    // The frame takes the button's place as child and the existing label moves inside it, so the
    // text stays within the chrome.
    auto* frame = applyThemedStyle(button, ThemedStyle::button(RGBA{0, 0, 0, 0.5}, 5));
    EXPECT_EQ(button.get_child(), frame);
    auto* label = dynamic_cast<Gtk::Label*>(frame->child());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "Go");
    EXPECT_TRUE(button.has_css_class("themed-plain"));
}

TEST(SkinSelectorView, ShowsTheCardsAndStoresTheChoice) {
    initGtk();
    test::TempHome home;
    // A private skins folder with two minimal skins keeps the selector's card list fixed at
    // Default plus these two.
    const std::string appFolder = test::makeTempDir("vantorel-ui-skins");
    auto& manager = SkinManager::shared();
    manager.setApplicationSkinsDirectory(appFolder);
    test::writeSkin(appFolder, "amber", test::minimalSkin("amber", "Amber"));
    test::writeSkin(appFolder, "basalt", test::minimalSkin("basalt", "Basalt"));
    manager.discoverSkins();

    {
        SkinSelectorView view;
        std::vector<std::string> texts;
        std::vector<Gtk::Button*> cards;
        const auto collect = [&] {
            texts.clear();
            cards.clear();
            walk(view, [&](Gtk::Widget& w) {
                if (auto* label = dynamic_cast<Gtk::Label*>(&w))
                    texts.push_back(label->get_text());
                if (auto* button = dynamic_cast<Gtk::Button*>(&w);
                    button && w.has_css_class("card"))
                    cards.push_back(button);
            });
        };
        collect();
        for (const char* expected :
             {"Default", "Vantorel built-in theme", "Mode", "Dark", "Light", "Amber", "Basalt"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
        // Three cards: the default and the two written skins; with no skin chosen the first is the
        // active one.
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_TRUE(cards[0]->has_css_class("active"));

        // Emitting clicked directly needs no pointer; the choice and the config write have
        // happened by the time the signal returns.
        g_signal_emit_by_name(cards[2]->gobj(), "clicked");
        EXPECT_EQ(manager.activeSkinID(), "basalt");
        const auto stored = nlohmann::json::parse(test::readFile(VantorelConfig::configURL()));
        EXPECT_EQ(stored["activeSkinID"], "basalt");

        // The cards are rebuilt once the main loop runs again.
        const auto rebuilt = [&] { return cards.size() == 3 && cards[2]->has_css_class("active"); };
        // The rebuild waits for the main loop, so this runs up to 1000 non-blocking iterations and
        // collects again each time, since the old card widgets are replaced.
        for (int i = 0; i < 1000 && !rebuilt(); ++i) {
            g_main_context_iteration(nullptr, false);
            collect();
        }
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_TRUE(cards[2]->has_css_class("active"));
        EXPECT_FALSE(cards[0]->has_css_class("active"));
    }

    // The manager is a shared singleton, so its skin, folder and discovered list are put back for
    // the tests that follow.
    manager.setActiveSkinID(std::nullopt);
    manager.setApplicationSkinsDirectory(std::nullopt);
    manager.discoverSkins();
    test::removeTree(appFolder);
}
