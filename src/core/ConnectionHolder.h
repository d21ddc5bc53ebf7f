// Owns sigc++ connections and breaks them on destruction (sigc++ 3.4 has no
// scoped_connection), so a destroyed observer leaves no live slot behind.
#pragma once

#include <sigc++/connection.h>

#include <utility>
#include <vector>

namespace vantorel {

class ConnectionHolder {
  public:
    ConnectionHolder() = default;
    ConnectionHolder(const ConnectionHolder&) = delete;
    ConnectionHolder& operator=(const ConnectionHolder&) = delete;
    ~ConnectionHolder() { clear(); }

    ConnectionHolder& operator+=(sigc::connection c) {
        // Views that rebuild rows hold each row's handlers: those of rows
        // already gone are dropped here, so the list does not grow for good.
        std::erase_if(connections_, [](const sigc::connection& held) { return !held.connected(); });
        connections_.push_back(std::move(c));
        return *this;
    }
    void clear() {
        for (auto& c : connections_)
            c.disconnect();
        connections_.clear();
    }

  private:
    std::vector<sigc::connection> connections_;
};

} // namespace vantorel
