// Every core busy while the object lives: one CPU-bound thread per core at
// normal priority, as a build beside the application keeps a machine.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace vantorel::test {

class BusyCores {
  public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            threads_.emplace_back([this] {
                // Spins on the flag itself: no sleep, no yield.
                unsigned long turns = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    ++turns;
                sink_ += turns;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> sink_{0};
    std::vector<std::thread> threads_;
};

} // namespace vantorel::test
