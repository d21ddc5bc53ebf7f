// The file work of MCP loads and edits, done away from the window: one
// background thread takes the jobs one at a time in the order given (so no
// two of our writes ever overlap), and each job's result is handed to the
// main loop, where its owner applies it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantorel {

class MCPFileWorker {
  public:
    MCPFileWorker();
    // Jobs already given still run (an edit the user made is written), but
    // their results are no longer handed over.
    ~MCPFileWorker();
    MCPFileWorker(const MCPFileWorker&) = delete;
    MCPFileWorker& operator=(const MCPFileWorker&) = delete;

    // Main thread only. `work` runs on the worker and must touch no model;
    // `publish` gets its result on the main thread.
    template <class T> void run(std::function<T()> work, std::function<void(T)> publish) {
        ++pending_;
        std::weak_ptr<MCPFileWorker*> owner = self_;
        enqueue([work = std::move(work), publish = std::move(publish), owner]() mutable {
            auto result = std::make_shared<T>(work());
            handOver([publish = std::move(publish), result, owner]() mutable {
                auto self = owner.lock();
                if (!self || !*self)
                    return;
                --(*self)->pending_;
                publish(std::move(*result));
            });
        });
    }

    // Jobs given whose results have not been handed over yet.
    int pending() const { return pending_; }

  private:
    void enqueue(std::function<void()> job);
    static void handOver(std::function<void()> fn);
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    int pending_ = 0;
    std::shared_ptr<MCPFileWorker*> self_;
    std::thread thread_;
};

} // namespace vantorel
