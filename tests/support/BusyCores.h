// Every core of the machine kept busy while the object lives, as when the
// user compiles beside the app: flows must hold without timing luck.
#pragma once

#include <algorithm>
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
                // Arithmetic the compiler cannot drop, with no memory traffic.
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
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
    std::vector<std::thread> threads_;
};

} // namespace vantorel::test
