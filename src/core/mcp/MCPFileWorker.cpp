// One background thread for the MCP file jobs, its results posted to the main loop.
#include "core/mcp/MCPFileWorker.h"

#include "platform/MainThread.h"

namespace vantorel {

MCPFileWorker::MCPFileWorker()
    : self_(std::make_shared<MCPFileWorker*>(this)), thread_([this] { loop(); }) {}

MCPFileWorker::~MCPFileWorker() {
    *self_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void MCPFileWorker::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void MCPFileWorker::handOver(std::function<void()> fn) {
    // Always queued: a result never runs on the worker, nor inside the call
    // that gave the job.
    MainThread::postIdle(std::move(fn));
}

void MCPFileWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return; // stopping, and every job given has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace vantorel
