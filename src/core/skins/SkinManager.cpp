// Skin discovery in the user and application folders, activation, mode
// switching and reloading, with one change signal for views.
#include "core/skins/SkinManager.h"

#include "base/VRLog.h"
#include "core/NotificationCenter.h"
#include "core/skins/SkinFontRegistry.h"
#include "core/skins/SkinResolver.h"
#include "platform/FileIO.h"
#include "platform/MainThread.h"
#include "platform/SupportPaths.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantorel {

class SkinManager::ChangeBatch {
  public:
    explicit ChangeBatch(SkinManager& manager) : manager_(manager) { ++manager_.batchDepth_; }
    ~ChangeBatch() {
        if (--manager_.batchDepth_ == 0 && manager_.batchChanged_) {
            manager_.batchChanged_ = false;
            manager_.changed_.emit();
        }
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

  private:
    SkinManager& manager_;
};

namespace {

// Subfolder names in byte order, so discovery does not depend on the order
// in which a file system happens to list them. Hidden entries count too.
std::vector<std::string> listEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<SkinDefinition> readPackage(const std::string& folder, size_t maxBytes) {
    auto text = FileIO::readRegularFile(folder + "/skin.json", maxBytes);
    if (!text)
        return std::nullopt;
    auto skin = SkinDefinition::decode(*text);
    if (!skin || !skin->isValid())
        return std::nullopt;
    return std::move(*skin);
}

bool isDirectoryEntry(const std::string& path) {
    return FileIO::isDirectory(path);
}

bool isSymlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::string> directoryIfPresent(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer) || !FileIO::isDirectory(buffer))
        return std::nullopt;
    return std::string(buffer);
}

} // namespace

SkinManager& SkinManager::shared() {
    static SkinManager instance;
    return instance;
}

SkinManager::SkinManager() = default;

SkinManager::~SkinManager() {
    waitForDecodes();
}

void SkinManager::waitForDecodes() {
    for (auto& decode : decodes_)
        decode.thread.join();
    decodes_.clear();
}

void SkinManager::reapDecodes() {
    std::erase_if(decodes_, [](Decode& decode) {
        if (!decode.ended->load(std::memory_order_acquire))
            return false;
        decode.thread.join();
        return true;
    });
}

void SkinManager::noteChange() {
    if (batchDepth_ > 0)
        batchChanged_ = true;
    else
        changed_.emit();
}

void SkinManager::setIsDark(bool dark) {
    if (dark == isDark_)
        return;
    isDark_ = dark;
    isDarkChanged_.emit();
    noteChange();
}

void SkinManager::setCurrentSkin(ResolvedSkin skin) {
    if (skin == currentSkin_)
        return;
    currentSkin_ = std::move(skin);
    currentSkinChanged_.emit();
    noteChange();
}

void SkinManager::setActiveSkinID(const std::optional<std::string>& id) {
    const bool dark = pending_ ? pending_->dark : isDark_;
    if (!skipReload_ && decodeFirst(id, dark))
        return;
    applyLook(id, dark);
}

void SkinManager::toggle() {
    // A second click while the first still decodes turns back from where
    // that one is going.
    const bool dark = pending_ ? !pending_->dark : !isDark_;
    const auto id = pending_ ? pending_->id : activeSkinID_;
    if (decodeFirst(id, dark))
        return;
    applyLook(id, dark);
}

void SkinManager::applyLook(const std::optional<std::string>& id, bool dark) {
    // Whatever was waiting is overtaken by what is applied now.
    pending_.reset();
    ++lookRequests_;
    ChangeBatch batch(*this);
    if (id != activeSkinID_) {
        activeSkinID_ = id;
        activeSkinIDChanged_.emit();
    }
    setIsDark(dark);
    reloadCurrentSkin();
}

bool SkinManager::decodeFirst(const std::optional<std::string>& id, bool dark) {
    const SkinDefinition* skin = findSkin(id);
    if (!skin)
        return false;
    const std::string folder = skinDirectoryURL(skin->id);
    if (SkinResolver::pixelsToDecode(*skin, dark, folder) < kBackgroundDecodePixels)
        return false;
    pending_ = PendingLook{id, dark};
    const uint64_t request = ++lookRequests_;
    std::weak_ptr<int> alive = lifetime_;
    reapDecodes();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([this, alive, request, skin = *skin, dark, folder, ended] {
        pthread_setname_np(pthread_self(), kDecodeThreadName);
        // Decoding fills the shared image cache; the resolved skin keeps the
        // images alive until the main thread has taken them from there.
        auto resolved =
            std::make_shared<const ResolvedSkin>(SkinResolver::resolve(skin, dark, folder));
        MainThread::post([this, alive, request, resolved] {
            if (!alive.expired())
                finishSwitch(request);
            (void)resolved;
        });
        ended->store(true, std::memory_order_release);
    });
    decodes_.push_back(Decode{std::move(worker), std::move(ended)});
    return true;
}

void SkinManager::finishSwitch(uint64_t request) {
    reapDecodes();
    if (request != lookRequests_ || !pending_)
        return;
    const PendingLook look = *pending_;
    // What could be decoded now is; what was refused stays refused. The
    // reload resolves from there and starts no decode of its own, so an
    // image that never decodes cannot keep a switch decoding forever.
    applyingDecoded_ = true;
    applyLook(look.id, look.dark);
    applyingDecoded_ = false;
}

std::string SkinManager::userSkinsDirectory() {
    const std::string folder = SupportPaths::homeDirectory() + "/.vantorel/skins";
    g_mkdir_with_parents(folder.c_str(), 0755);
    return folder;
}

std::optional<std::string> SkinManager::installedApplicationSkinsDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    return applicationSkinsDirectoryFor(std::string(buffer, static_cast<size_t>(n)));
}

std::optional<std::string>
SkinManager::applicationSkinsDirectoryFor(const std::string& executable) {
    const auto slash = executable.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string dir = executable.substr(0, slash);
    if (auto buildTree = directoryIfPresent(dir + "/Skins"))
        return buildTree;
    return directoryIfPresent(dir + "/../share/vantorel/Skins");
}

std::optional<std::string> SkinManager::applicationSkinsDirectory() const {
    if (applicationSkinsOverride_)
        return *applicationSkinsOverride_;
    return installedApplicationSkinsDirectory();
}

void SkinManager::setApplicationSkinsDirectory(std::optional<std::string> folder) {
    applicationSkinsOverride_ = std::move(folder);
}

std::string SkinManager::skinDirectoryURL(const std::string& id) const {
    const std::string userCandidate = userSkinsDirectory() + "/" + id;
    if (FileIO::exists(userCandidate) || isSymlink(userCandidate))
        return userCandidate;
    if (const auto app = applicationSkinsDirectory())
        return *app + "/" + id;
    return userCandidate;
}

void SkinManager::discoverSkins() {
    std::vector<SkinDefinition> found;
    const std::string userFolder = userSkinsDirectory();
    for (const auto& name : listEntries(userFolder)) {
        const std::string entry = userFolder + "/" + name;
        if (!isDirectoryEntry(entry) || isSymlink(entry))
            continue;
        // User skins are not compared with each other: equal ids stay listed.
        if (auto skin = readPackage(entry, kMaxUserSkinFileBytes))
            found.push_back(std::move(*skin));
    }
    if (const auto appFolder = applicationSkinsDirectory()) {
        for (const auto& name : listEntries(*appFolder)) {
            const std::string entry = *appFolder + "/" + name;
            if (!isDirectoryEntry(entry))
                continue;
            auto skin = readPackage(entry, kMaxApplicationSkinFileBytes);
            if (!skin)
                continue;
            const bool taken = std::any_of(found.begin(), found.end(),
                                           [&](const auto& s) { return s.id == skin->id; });
            if (!taken)
                found.push_back(std::move(*skin));
        }
    }
    // Code-point order of names, not the locale's: "Zeta" before "alpha".
    std::stable_sort(
        found.begin(), found.end(),
        [](const SkinDefinition& a, const SkinDefinition& b) { return a.name < b.name; });
    if (found != availableSkins_) {
        availableSkins_ = std::move(found);
        availableSkinsChanged_.emit();
    }
}

const SkinDefinition* SkinManager::findSkin(const std::optional<std::string>& id) const {
    if (!id || id->empty())
        return nullptr;
    for (const auto& skin : availableSkins_) {
        if (skin.id == *id)
            return &skin;
    }
    return nullptr;
}

void SkinManager::loadInitialSkin(const std::optional<std::string>& id) {
    ChangeBatch batch(*this);
    if (id && !id->empty()) {
        discoverSkins();
        if (const SkinDefinition* skin = findSkin(id)) {
            setCurrentSkin(SkinResolver::resolve(*skin, isDark_, skinDirectoryURL(*id)));
            registerFonts(currentSkin_);
        }
    }
    skipReload_ = true;
    setActiveSkinID(id);
    skipReload_ = false;
}

void SkinManager::reloadCurrentSkin() {
    // A pending switch reloads when its images are ready.
    if (skipReload_ || pending_)
        return;
    if (!applyingDecoded_ && decodeFirst(activeSkinID_, isDark_))
        return;
    ChangeBatch batch(*this);
    const SkinDefinition* skin = findSkin(activeSkinID_);
    ResolvedSkin next = skin ? SkinResolver::resolve(*skin, isDark_, skinDirectoryURL(skin->id))
                             : ResolvedSkin::builtinDefault(isDark_);
    // Fonts stay registered once a skin has brought them, across mode and
    // skin switches: every change of the registered fonts makes the toolkit
    // measure and draw all text again, the longest part of a switch. Only a
    // skin with fonts not yet registered changes the font map.
    setCurrentSkin(std::move(next));
    if (skin)
        registerFonts(currentSkin_);
    applyToWindow();
    NotificationCenter::defaultCenter().post(Notifications::themeChanged);
}

void SkinManager::applyToWindow() {
    if (windowApplier_)
        windowApplier_(currentSkin_, isDark_);
}

void SkinManager::registerFonts(const ResolvedSkin& skin) {
    if (!skin.terminalFontName || !skin.skinDirectory)
        return;
    auto added = SkinFontRegistry::registerFonts(*skin.skinDirectory);
    if (!added)
        return;
    for (auto& path : *added)
        registeredFontPaths_.push_back(std::move(path));
    if (!SkinFontRegistry::fontExists(*skin.terminalFontName))
        VRLog::debug("Skin font '" + *skin.terminalFontName + "' not found after registration");
}

} // namespace vantorel
