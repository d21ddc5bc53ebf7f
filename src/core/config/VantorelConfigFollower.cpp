// Following "config.json": the watch, the throttled reads on the worker and
// the value every load returns meanwhile.
#include "core/config/VantorelConfigFollower.h"

#include "core/config/VantorelConfigCache.h"
#include "core/mcp/FileReadThrottle.h"
#include "core/mcp/MCPFileWorker.h"
#include "platform/FileChangeWatch.h"

#include <mutex>
#include <utility>

namespace vantorel {

namespace {

// Process-wide: VantorelConfig::load() is static, and its callers know no
// follower.
struct Following {
    std::mutex mutex;
    int followers = 0;
    std::optional<VantorelConfig> value;
    // Our own saves so far: a read begun before one of them may bring the
    // file as it was before it.
    uint64_t saves = 0;
};

Following& following() {
    // Never destroyed: a worker may still ask while the process exits.
    static auto* state = new Following;
    return *state;
}

} // namespace

VantorelConfigFollower::VantorelConfigFollower(TimerScheduler& timers)
    : throttle_(std::make_unique<FileReadThrottle>(
          timers, [this](std::function<void()> finished) { read(std::move(finished)); })),
      watch_(
          std::make_unique<FileChangeWatch>([this](const std::string&) { throttle_->changed(); })),
      worker_(std::make_unique<MCPFileWorker>()) {
    // Start-up has just loaded the file, as a rule: a look at its stamp.
    VantorelConfig start = VantorelConfigCache::load();
    {
        auto& state = following();
        std::lock_guard lock(state.mutex);
        ++state.followers;
        state.value = std::move(start);
    }
    watch_->setFiles({VantorelConfig::configURL()});
    // A change between that load and the watch would go unseen.
    throttle_->changed();
}

VantorelConfigFollower::~VantorelConfigFollower() {
    auto& state = following();
    std::lock_guard lock(state.mutex);
    if (--state.followers == 0)
        state.value.reset();
}

std::optional<VantorelConfig> VantorelConfigFollower::current() {
    auto& state = following();
    std::lock_guard lock(state.mutex);
    return state.value;
}

void VantorelConfigFollower::noteSaved(const VantorelConfig& config) {
    auto& state = following();
    std::lock_guard lock(state.mutex);
    if (state.followers == 0)
        return;
    ++state.saves;
    state.value = config;
}

bool VantorelConfigFollower::isQuiet() const {
    return worker_->pending() == 0 && throttle_->isQuiet();
}

void VantorelConfigFollower::read(std::function<void()> finished) {
    ++reads_;
    uint64_t savesBefore = 0;
    {
        auto& state = following();
        std::lock_guard lock(state.mutex);
        savesBefore = state.saves;
    }
    worker_->run<std::optional<VantorelConfig>>(
        [] { return VantorelConfigCache::read(); },
        [this, savesBefore, finished = std::move(finished)](std::optional<VantorelConfig> read) {
            auto& state = following();
            bool stale = false;
            {
                std::lock_guard lock(state.mutex);
                stale = state.saves != savesBefore;
                // Nothing read: the file was still being written, and the
                // change that ends that is read in its turn.
                if (!stale && read)
                    state.value = std::move(read);
            }
            finished();
            // The file as it was before our save, perhaps: read it again.
            if (stale)
                throttle_->changed();
        });
}

} // namespace vantorel
