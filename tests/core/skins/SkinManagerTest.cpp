/*
 * Tests SkinManager end to end. This covers locating the user and application skin folders,
 * discovering and sorting skins, and activating skins by id. It also covers switching dark and
 * light modes and counting the notices each change sends. The fixture points the manager at a
 * fresh temporary application folder and counts themeChanged posts from the shared
 * NotificationCenter; TearDown disconnects before removing the folder. Large chrome images decode
 * on a worker thread and apply on the main loop, so those tests pump the GLib main context and
 * count threads by name.
 */
#include "core/skins/SkinManager.h"
#include "core/NotificationCenter.h"
#include "core/config/VantorelConfig.h"
#include "core/skins/SkinResolver.h"
#include "support/LogCapture.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;
using nlohmann::json;

namespace {

// Display names in the manager's list order, which discovery has already sorted.
std::vector<std::string> names(const SkinManager& m) {
    std::vector<std::string> out;
    for (const auto& s : m.availableSkins())
        out.push_back(s.name);
    return out;
}

// A "skin.json" of exactly `size` bytes (blanks pad it).
std::string paddedSkin(const std::string& id, size_t size) {
    // Spaces after the closing brace keep the JSON valid. size must not be below the dumped
    // length.
    std::string text = test::minimalSkin(id).dump();
    text.append(size - text.size(), ' ');
    return text;
}

// This process's threads running a skin decode.
int decodeThreads() {
    int n = 0;
    std::error_code ec;
    // Each entry of /proc/self/task is one thread of this process. Its comm file holds the thread
    // name plus a newline, which is stripped before comparing. If listing fails, ec is set and the
    // loop yields zero instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name = test::readFile(task.path().string() + "/comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        n += name == SkinManager::kDecodeThreadName;
    }
    return n;
}

// A slot that only counts calls. It is connected through std::ref so the signal calls this very
// object, whose count the test then reads.
struct Counter {
    int count = 0;
    void operator()() { ++count; }
};

} // namespace

class SkinManagerTest : public ::testing::Test {
  protected:
    // The observer checks that each themeChanged post carries no object and counts it.
    void SetUp() override {
        appFolder = test::makeTempDir("vantorel-app-skins");
        manager.setApplicationSkinsDirectory(appFolder);
        themePosts = 0;
        connection = NotificationCenter::defaultCenter().observe(Notifications::themeChanged,
                                                                 [this](const auto& object) {
                                                                     EXPECT_FALSE(object);
                                                                     ++themePosts;
                                                                 });
    }
    void TearDown() override {
        connection.disconnect();
        test::removeTree(appFolder);
    }
    // userSkinsDirectory is static and, as the first test shows, creates the folder when called.
    std::string user() const { return SkinManager::userSkinsDirectory(); }

    test::TempHome home;
    test::FontsUnregistered fonts;
    std::string appFolder;
    SkinManager manager;
    int themePosts = 0;
    sigc::connection connection;
};

// The user folder sits at .vantorel/skins under the temporary home and exists as a directory after
// the first call.
TEST_F(SkinManagerTest, UserFolderIsCreatedOnAccess) {
    EXPECT_EQ(user(), home.file(".vantorel/skins"));
    struct stat st {};
    EXPECT_EQ(stat(user().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// For an executable at prefix/bin/vantorel, nothing is found until prefix/share/vantorel/Skins
// exists. Once bin/Skins also exists, it is preferred.
TEST_F(SkinManagerTest, ApplicationFolderIsFoundFromTheExecutable) {
    const std::string prefix = test::makeTempDir("vantorel-prefix");
    EXPECT_FALSE(SkinManager::applicationSkinsDirectoryFor(prefix + "/bin/vantorel"));
    std::filesystem::create_directories(prefix + "/share/vantorel/Skins");
    std::filesystem::create_directories(prefix + "/bin");
    EXPECT_EQ(SkinManager::applicationSkinsDirectoryFor(prefix + "/bin/vantorel"),
              prefix + "/share/vantorel/Skins");
    std::filesystem::create_directories(prefix + "/bin/Skins");
    EXPECT_EQ(SkinManager::applicationSkinsDirectoryFor(prefix + "/bin/vantorel"),
              prefix + "/bin/Skins")
        << "a build tree keeps the skins beside the executable";
    test::removeTree(prefix);
}

// The folders mix valid skins with an invalid id, unparsable JSON, a folder without skin.json and
// a plain file, none of which appear in the list. The app skin with id 'shared' is left out in
// favour of the user one, and only one app 'zeta' is listed.
TEST_F(SkinManagerTest, DiscoveryOrderShadowingAndSorting) {
    test::writeSkin(user(), "u1", test::minimalSkin("dup", "Beta"));
    test::writeSkin(user(), "u2", test::minimalSkin("dup", "Alpha"));
    test::writeSkin(user(), "u3", test::minimalSkin("shared", "Shared user"));
    test::writeSkin(user(), "bad-id", test::minimalSkin("Bad_Id"));
    test::writeFile(user() + "/not-json/skin.json", "{");
    test::writeFile(user() + "/empty-folder/.keep", "");
    test::writeFile(user() + "/plain-file", "x");
    test::writeSkin(appFolder, "a1", test::minimalSkin("shared", "Shared app"));
    test::writeSkin(appFolder, "a2", test::minimalSkin("zeta", "Zeta"));
    test::writeSkin(appFolder, "a3", test::minimalSkin("zeta", "Zeta again"));
    test::writeSkin(appFolder, "a4", test::minimalSkin("lower", "alpha"));
    test::writeSkin(appFolder, "a5", test::minimalSkin("same-name", "Beta"));

    Counter listChanged;
    manager.signalAvailableSkinsChanged().connect(std::ref(listChanged));
    // Names sort with uppercase before lowercase, so 'Zeta' precedes 'alpha'; equal names keep the
    // user skin ahead of the app skin.
    manager.discoverSkins();
    EXPECT_EQ(names(manager),
              (std::vector<std::string>{"Alpha", "Beta", "Beta", "Shared user", "Zeta", "alpha"}));
    EXPECT_EQ(manager.availableSkins()[1].id, "dup") << "equal names keep user skins first";
    // A second discovery over unchanged folders does not signal again, so listChanged stays at 1.
    manager.discoverSkins();
    EXPECT_EQ(listChanged.count, 1);

    // Activating 'dup' resolves to the user skin named Alpha.
    manager.setActiveSkinID("dup");
    EXPECT_EQ(manager.currentSkin().name, "Alpha");
}

// at-limit, at exactly kMaxUserSkinFileBytes, is listed; over-limit, one byte more, is not.
// app-big, equally one byte over, is listed from the application folder. The sparse file and both
// FIFOs never appear.
TEST_F(SkinManagerTest, OversizedLinkedAndSpecialPackagesAreLeftOut) {
    const size_t limit = SkinManager::kMaxUserSkinFileBytes;
    test::writeFile(user() + "/at-limit/skin.json", paddedSkin("at-limit", limit));
    test::writeFile(user() + "/over-limit/skin.json", paddedSkin("over-limit", limit + 1));
    test::writeFile(user() + "/huge/skin.json", "");
    // Shifting 2 left by 30 makes the sparse file 2147483648 bytes long without writing any data.
    ASSERT_EQ(truncate((user() + "/huge/skin.json").c_str(), off_t{2} << 30), 0);
    std::filesystem::create_directories(user() + "/fifo");
    ASSERT_EQ(mkfifo((user() + "/fifo/skin.json").c_str(), 0600), 0);
    const std::string elsewhere = test::makeTempDir("vantorel-elsewhere");
    test::writeSkin(elsewhere, "linked", test::minimalSkin("linked"));
    ASSERT_EQ(symlink((elsewhere + "/linked").c_str(), (user() + "/linked").c_str()), 0);

    test::writeFile(appFolder + "/app-big/skin.json", paddedSkin("app-big", limit + 1));
    ASSERT_EQ(symlink((elsewhere + "/linked").c_str(), (appFolder + "/app-linked").c_str()), 0);
    std::filesystem::create_directories(appFolder + "/app-fifo");
    ASSERT_EQ(mkfifo((appFolder + "/app-fifo/skin.json").c_str(), 0600), 0);

    manager.discoverSkins();
    EXPECT_EQ(names(manager), (std::vector<std::string>{"app-big", "at-limit", "linked"}));
    test::removeTree(elsewhere);
}

// An absent application folder and no application folder at all both give an empty list, since the
// user folder under the temporary home is empty.
TEST_F(SkinManagerTest, MissingFoldersYieldNoSkins) {
    manager.setApplicationSkinsDirectory(appFolder + "/absent");
    manager.discoverSkins();
    EXPECT_TRUE(manager.availableSkins().empty());
    manager.setApplicationSkinsDirectory(std::nullopt);
    manager.discoverSkins();
    EXPECT_TRUE(manager.availableSkins().empty());
}

// Setting the same id twice posts themeChanged both times, because every assignment reloads. The
// id, current-skin and changed signals fire only for the first, real change.
TEST_F(SkinManagerTest, EveryAssignmentReloadsAndPostsOnce) {
    json skin = test::minimalSkin("blue", "Blue");
    skin["colors"] = {{"bg1", "#0000ff"}};
    test::writeSkin(appFolder, "blue", skin);
    manager.discoverSkins();

    Counter idChanged, skinChanged, changed;
    manager.signalActiveSkinIDChanged().connect(std::ref(idChanged));
    manager.signalCurrentSkinChanged().connect(std::ref(skinChanged));
    manager.signalChanged().connect(std::ref(changed));
    manager.setActiveSkinID("blue");
    manager.setActiveSkinID("blue");
    EXPECT_EQ(themePosts, 2);
    EXPECT_EQ(idChanged.count, 1);
    EXPECT_EQ(skinChanged.count, 1);
    EXPECT_EQ(changed.count, 1);
    // "#0000ff" resolves to blue 1 at full alpha, and skinDirectory is the app folder joined with
    // the id.
    EXPECT_EQ(manager.currentSkin().bg1, (RGBA{0, 0, 1, 1}));
    EXPECT_EQ(manager.currentSkin().skinDirectory, appFolder + "/blue");

    // An unknown id falls back to the built-in default for the dark mode and still posts, bringing
    // the count to 3.
    manager.setActiveSkinID("no-such-skin");
    EXPECT_EQ(manager.currentSkin(), ResolvedSkin::builtinDefault(true));
    EXPECT_EQ(themePosts, 3);
}

// On each toggle the window applier receives the resolved skin and the new mode, and the built-in
// skin id must match that mode. One toggle yields one post and one of each signal.
TEST_F(SkinManagerTest, ToggleSwitchesModeWithOneNotice) {
    Counter darkChanged, changed;
    manager.signalIsDarkChanged().connect(std::ref(darkChanged));
    manager.signalChanged().connect(std::ref(changed));
    int applied = 0;
    manager.setWindowApplier([&](const ResolvedSkin& skin, bool isDark) {
        ++applied;
        EXPECT_EQ(skin.id, isDark ? "default-dark" : "default-light");
    });

    manager.toggle();
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(manager.currentSkin().id, "default-light");
    EXPECT_EQ(themePosts, 1);
    EXPECT_EQ(darkChanged.count, 1);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(applied, 1);

    // setIsDark only writes the flag. The same value is silent; a new value signals changed but
    // neither reloads the skin nor posts.
    manager.setIsDark(false);
    EXPECT_EQ(changed.count, 1) << "same value, no notice";
    manager.setIsDark(true);
    EXPECT_EQ(manager.currentSkin().id, "default-light") << "writing the flag does not reload";
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(themePosts, 1);
}

TEST_F(SkinManagerTest, InitialSkinActivatesQuietly) {
    test::writeSkin(appFolder, "first", test::minimalSkin("first", "First"));
    manager.discoverSkins();
    test::writeSkin(appFolder, "later", test::minimalSkin("later", "Later"));

    // Without an id, or with an empty one, the built-in theme stays. No discovery runs, which is
    // why 'later', written after the first discovery, is not yet listed.
    manager.loadInitialSkin(std::nullopt);
    manager.loadInitialSkin("");
    EXPECT_EQ(manager.activeSkinID(), "");
    EXPECT_EQ(manager.availableSkins().size(), 1u) << "no discovery without an id";
    EXPECT_EQ(manager.currentSkin().id, "default-dark");

    // A real id triggers rediscovery, finds 'later' and activates it, still without posting
    // themeChanged.
    manager.loadInitialSkin("later");
    EXPECT_EQ(manager.availableSkins().size(), 2u);
    EXPECT_EQ(manager.currentSkin().id, "later");
    EXPECT_EQ(manager.activeSkinID(), "later");
    EXPECT_EQ(themePosts, 0);
}

// An id that matches nothing is still stored as active. The current skin stays the built-in one
// and follows toggles.
TEST_F(SkinManagerTest, UnknownConfiguredIdKeepsTheBuiltinTheme) {
    manager.discoverSkins();
    manager.loadInitialSkin("gone");
    EXPECT_EQ(manager.activeSkinID(), "gone");
    EXPECT_EQ(manager.currentSkin(), ResolvedSkin::builtinDefault(true));
    manager.toggle();
    EXPECT_EQ(manager.currentSkin(), ResolvedSkin::builtinDefault(false));
}

// The id is saved through the config under the temporary home, then a second manager loads it as a
// restart would.
TEST_F(SkinManagerTest, ConfiguredSkinIsActiveAfterRestart) {
    auto config = VantorelConfig::load();
    config.activeSkinID = "harbor";
    ASSERT_TRUE(config.save().ok());

    SkinManager restarted;
    restarted.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
    restarted.discoverSkins();
    // harbor's shipped files give it chrome and 7 session colours, read from its package in the
    // source tree.
    restarted.loadInitialSkin(VantorelConfig::load().activeSkinID);
    EXPECT_EQ(restarted.currentSkin().id, "harbor");
    EXPECT_EQ(restarted.currentSkin().skinDirectory, test::sourceSkinsDirectory() + "/harbor");
    EXPECT_TRUE(restarted.currentSkin().chrome);
    EXPECT_EQ(restarted.sessionColorCount(), 7);
}

// The skin is found in a user folder named differently from its id, but its assets are looked up
// by id. skinDirectory reports the app folder joined with 'named', where nothing exists, so the
// panel image is missing and chrome is absent.
TEST_F(SkinManagerTest, AssetsAreFoundByIdNotByDiscoveryFolder) {
    json skin = test::minimalSkin("named", "Named");
    skin["chrome"] = {{"panel", {{"image", "p.png"}}}};
    test::writeSkin(user(), "other-name", skin);
    test::writePng(user() + "/other-name/p.png", 2, 2);
    manager.discoverSkins();
    manager.setActiveSkinID("named");
    EXPECT_EQ(manager.currentSkin().id, "named");
    EXPECT_FALSE(manager.currentSkin().chrome);
    EXPECT_EQ(manager.currentSkin().skinDirectory, appFolder + "/named");

    // Once p.png exists in a user folder named after the id, a reload finds it.
    test::writePng(user() + "/named/p.png", 2, 2);
    manager.reloadCurrentSkin();
    EXPECT_TRUE(manager.currentSkin().chrome) << "a folder named like the id is used";
}

// phosphor has one palette and loads every chrome slot, a terminal palette, scanlines, glow and
// its own Hack font. harbor has two palettes, relative asset paths and cap insets of 10 on each
// side of its panel.
TEST_F(SkinManagerTest, BuiltInPackagesCoverTheFormat) {
    manager.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
    manager.discoverSkins();
    ASSERT_EQ(names(manager), (std::vector<std::string>{"Harbor", "Phosphor"}));

    manager.setActiveSkinID("phosphor");
    const auto phosphor = manager.currentSkin();
    ASSERT_TRUE(phosphor.chrome);
    for (const auto& slot : phosphor.chrome->slots)
        EXPECT_TRUE(slot) << "every chrome slot loads";
    EXPECT_TRUE(phosphor.termAnsi);
    EXPECT_TRUE(phosphor.scanlines);
    EXPECT_TRUE(phosphor.glowColor);
    EXPECT_EQ(phosphor.terminalFontName, "Hack");
    EXPECT_FALSE(manager.registeredFontPaths().empty());
    // With a single palette, bg1 is unchanged after the toggle.
    manager.toggle();
    EXPECT_EQ(manager.currentSkin().bg1, phosphor.bg1) << "single palette in both modes";

    manager.setActiveSkinID("harbor");
    const auto harborLight = manager.currentSkin();
    manager.toggle();
    const auto harborDark = manager.currentSkin();
    EXPECT_NE(harborLight.bg1, harborDark.bg1) << "dual palette follows the mode";
    EXPECT_NE(harborLight.purple, harborDark.purple);
    EXPECT_EQ(harborDark.borderWeak, (RGBA{1, 1, 1, 0.06}));
    EXPECT_TRUE(harborDark.termAnsi);
    EXPECT_EQ(harborDark.backgroundImagePath, "backdrop.png");
    EXPECT_EQ(harborDark.soundOnBellPath, "bell.wav");
    EXPECT_EQ(harborDark.terminalFontSize, 13.5);
    ASSERT_TRUE(harborDark.chrome);
    EXPECT_EQ((*harborDark.chrome)[ChromeSlot::panel]->capInsets, (EdgeInsets{10, 10, 10, 10}));
}

namespace {

// Runs the main loop until cond holds (a worker's result arrives there).
bool pumpUntil(const std::function<bool()>& cond) {
    // Iterates the default context without blocking so that results posted by a worker run. Gives
    // up after 30 seconds and returns whether cond finally holds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cond() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, false);
    return cond();
}

} // namespace

// A skin whose chrome is large leaves everything as it is while its images
// decode off the main thread, then the id, the mode and the look change
// together with one notice; its images are decoded once for both modes.
TEST_F(SkinManagerTest, LargeChromeDecodesAsideThenSwitchesEverythingAtOnce) {
    // Each skin uses one 1024x1024 image for both panel and tab. A single palette lets one decode
    // serve both modes.
    for (const char* id : {"big", "huge"}) {
        json skin = test::minimalSkin(id, id);
        skin["colors"] = {{"mode", "single"}, {"bg1", "#00ff00"}};
        skin["chrome"] = {{"panel", {{"image", "p.png"}}}, {"tab", {{"image", "p.png"}}}};
        test::writeSkin(appFolder, id, skin);
        test::writePng(appFolder + "/" + id + "/p.png", 1024, 1024);
    }
    manager.discoverSkins();
    Counter idChanged, darkChanged, changed;
    manager.signalActiveSkinIDChanged().connect(std::ref(idChanged));
    manager.signalIsDarkChanged().connect(std::ref(darkChanged));
    manager.signalChanged().connect(std::ref(changed));

    // While the switch is pending, activeSkinID is empty, the current skin is the built-in default
    // and no change fires.
    manager.setActiveSkinID("big");
    EXPECT_TRUE(manager.isSwitchPending());
    EXPECT_FALSE(manager.activeSkinID()) << "nothing changes before the images are there";
    EXPECT_EQ(manager.currentSkin(), ResolvedSkin::builtinDefault(true));
    EXPECT_EQ(changed.count, 0);
    // A reload during the wait changes nothing.
    manager.reloadCurrentSkin();
    EXPECT_EQ(manager.currentSkin(), ResolvedSkin::builtinDefault(true))
        << "a reload waits for the pending switch";

    ASSERT_TRUE(pumpUntil([&] { return !manager.isSwitchPending(); }));
    EXPECT_EQ(manager.activeSkinID(), "big");
    ASSERT_TRUE(manager.currentSkin().chrome);
    // panel and tab name the same file, so both slots must hold the same decoded image.
    const auto* image = (*manager.currentSkin().chrome)[ChromeSlot::panel]->image.get();
    EXPECT_EQ((*manager.currentSkin().chrome)[ChromeSlot::tab]->image.get(), image);
    EXPECT_EQ(idChanged.count, 1);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(themePosts, 1);

    // The same chrome serves the light mode: nothing to decode, no wait.
    manager.toggle();
    EXPECT_FALSE(manager.isSwitchPending());
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ((*manager.currentSkin().chrome)[ChromeSlot::panel]->image.get(), image)
        << "decoded once for both modes";
    EXPECT_EQ(changed.count, 2);

    // Another skin, then the mode switched back before its images arrive:
    // one change to where the last click pointed.
    manager.setActiveSkinID("huge");
    EXPECT_TRUE(manager.isSwitchPending());
    // The toggle made while 'huge' is pending is held: isDark still reads false. When the result
    // lands, id and mode change together. changed, isDark and themeChanged each rise by one, and
    // the id signal reaches 2.
    manager.toggle();
    EXPECT_TRUE(manager.isSwitchPending());
    EXPECT_FALSE(manager.isDark());
    ASSERT_TRUE(pumpUntil([&] { return !manager.isSwitchPending(); }));
    EXPECT_EQ(manager.activeSkinID(), "huge");
    EXPECT_TRUE(manager.isDark());
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(idChanged.count, 2);
    EXPECT_EQ(darkChanged.count, 2);
    EXPECT_EQ(themePosts, 3);

    // The first skin's images went with it; choosing the built-in theme
    // while they decode again applies at once and overtakes that switch.
    manager.setActiveSkinID("big");
    EXPECT_TRUE(manager.isSwitchPending());
    // Choosing the built-in theme cancels the pending switch and applies at once, leaving no id
    // and no chrome.
    manager.setActiveSkinID(std::nullopt);
    EXPECT_FALSE(manager.isSwitchPending());
    EXPECT_FALSE(manager.activeSkinID());
    EXPECT_FALSE(manager.currentSkin().chrome);
}

// A manager that goes while a large skin decodes (as the application does
// when it quits) waits for the decode: no thread of ours keeps reading the
// skin, the image cache or the process's statics after its owner is gone,
// and the decode's late hand-back does nothing.
TEST_F(SkinManagerTest, AManagerThatGoesWhileItDecodesWaitsForTheDecode) {
    // A 2048x2048 image keeps the worker busy long enough for the manager to be destroyed
    // mid-decode, with a toggle also queued.
    json skin = test::minimalSkin("big", "big");
    skin["chrome"] = {{"panel", {{"image", "p.png"}}}};
    test::writeSkin(appFolder, "big", skin);
    test::writePng(appFolder + "/big/p.png", 2048, 2048);
    ASSERT_EQ(decodeThreads(), 0);
    {
        SkinManager leaving;
        leaving.setApplicationSkinsDirectory(appFolder);
        leaving.discoverSkins();
        // The block's end destroys 'leaving' while its decode is pending.
        leaving.setActiveSkinID("big");
        ASSERT_TRUE(leaving.isSwitchPending());
        leaving.toggle();
        EXPECT_TRUE(leaving.isSwitchPending());
    }
    // Right after destruction no decode thread may remain. The main loop then runs for 200 ms so
    // that any late hand-back from the destroyed manager is delivered.
    EXPECT_EQ(decodeThreads(), 0) << "a decode outlived its manager";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until)
        g_main_context_iteration(nullptr, false);

    // The shared manager waits the same way when the application shuts down.
    manager.discoverSkins();
    manager.setActiveSkinID("big");
    ASSERT_TRUE(manager.isSwitchPending());
    // waitForDecodes blocks until the worker ends but leaves applying the result to the main loop.
    // The switch therefore stays pending until the loop is pumped.
    manager.waitForDecodes();
    EXPECT_EQ(decodeThreads(), 0);
    EXPECT_TRUE(manager.isSwitchPending()) << "applied on the main loop, not inside the wait";
    ASSERT_TRUE(pumpUntil([&] { return !manager.isSwitchPending(); }));
    EXPECT_EQ(manager.activeSkinID(), "big");
}

// A chrome image that is refused (by the size its header declares, or
// because it does not decode at all) leaves its piece of chrome absent and
// the rest of the skin applies. The refusal is logged once and remembered:
// choosing the skin again or switching the mode decodes nothing, and once
// applied nothing keeps running.
TEST_F(SkinManagerTest, ARefusedChromeImageIsAbsentAndNeverTriedAgain) {
    // Each case writes a bad panel image and a good 4x4 tab image. One bad image is a PNG whose
    // header declares 60000x60000; the other is 600 bytes of text.
    struct Case {
        const char* id;
        std::function<void(const std::string&)> write;
    };
    const std::vector<Case> cases = {
        {"declares-huge", [](const std::string& p) { test::writePngHeaderOnly(p, 60000, 60000); }},
        {"not-an-image", [](const std::string& p) { test::writeFile(p, std::string(600, 'x')); }},
    };
    for (const auto& c : cases) {
        json skin = test::minimalSkin(c.id);
        skin["colors"] = {{"mode", "single"}, {"bg1", "#00ff00"}};
        skin["chrome"] = {{"panel", {{"image", "bad.png"}}}, {"tab", {{"image", "good.png"}}}};
        test::writeSkin(appFolder, c.id, skin);
        c.write(appFolder + "/" + c.id + "/bad.png");
        test::writePng(appFolder + "/" + c.id + "/good.png", 4, 4);
    }
    manager.discoverSkins();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        test::LogCapture log;
        themePosts = 0;
        // The switch settles with the panel absent and the tab present. The rest of the skin
        // applies, here bg1 from "#00ff00", with a single post.
        manager.setActiveSkinID(std::string(c.id));
        ASSERT_TRUE(pumpUntil([&] { return !manager.isSwitchPending(); }))
            << "the switch never settled";
        EXPECT_EQ(manager.activeSkinID(), c.id);
        EXPECT_EQ(manager.currentSkin().bg1, (RGBA{0, 1, 0, 1}));
        ASSERT_TRUE(manager.currentSkin().chrome);
        EXPECT_FALSE((*manager.currentSkin().chrome)[ChromeSlot::panel]);
        EXPECT_TRUE((*manager.currentSkin().chrome)[ChromeSlot::tab]);
        EXPECT_EQ(themePosts, 1);

        // Idle: no decode left running or started again.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // The loop runs for 300 ms, and at every iteration no switch may be pending. Afterwards no
        // decode thread remains and the post count is still 1.
        while (std::chrono::steady_clock::now() < until) {
            g_main_context_iteration(nullptr, false);
            ASSERT_FALSE(manager.isSwitchPending());
        }
        EXPECT_EQ(decodeThreads(), 0);
        EXPECT_EQ(themePosts, 1);

        // Reselecting and two toggles complete without a pending switch, because the refusal is
        // remembered. The post count rises from 1 to 4: one for the reselect and one for each
        // toggle.
        manager.setActiveSkinID(std::string(c.id));
        EXPECT_FALSE(manager.isSwitchPending()) << "the refused image was tried again";
        manager.toggle();
        EXPECT_FALSE(manager.isSwitchPending());
        EXPECT_FALSE((*manager.currentSkin().chrome)[ChromeSlot::panel]);
        manager.toggle();
        EXPECT_EQ(themePosts, 4);

        // LogCapture saw exactly one message, which names the bad file's path.
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u) << "the refusal is logged once";
        EXPECT_NE(messages[0].find(std::string(c.id) + "/bad.png"), std::string::npos)
            << messages[0];

        // Once the file is replaced it is read afresh.
        test::writePng(appFolder + "/" + c.id + "/bad.png", 4, 4, 0xff0000ff);
        // The rewritten file is decoded again when the same id is chosen, and the panel slot comes
        // back.
        manager.setActiveSkinID(std::string(c.id));
        ASSERT_TRUE(pumpUntil([&] { return !manager.isSwitchPending(); }));
        EXPECT_TRUE((*manager.currentSkin().chrome)[ChromeSlot::panel]);
    }
}
