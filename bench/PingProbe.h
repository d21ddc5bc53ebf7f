// The outside probe of the window's answers: from an X connection of its
// own, as a window manager does, a _NET_WM_PING to the window every 50 ms.
// The window answers from its main loop, so the longest wait for an answer
// is the longest time the window could answer nothing; a ping still
// unanswered when the probe stops counts until then.
#pragma once

#include <atomic>
#include <thread>

namespace vantorel::bench {

class PingProbe {
  public:
    ~PingProbe() { stop(); }
    // The X window to ping.
    void watch(unsigned long window) { window_ = window; }
    void start();
    void stop();
    // Milliseconds, of the last span from start() to stop().
    double longest() const { return longest_; }

  private:
    void run();

    unsigned long window_ = 0;
    std::atomic<bool> running_ = false;
    std::atomic<double> longest_ = 0;
    std::thread thread_;
};

} // namespace vantorel::bench
