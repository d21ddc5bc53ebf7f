// Plays another program writing right before a guarded write's rename, for
// the length of one test.
#pragma once

#include "platform/GuardedWrite.h"

#include <functional>
#include <string>
#include <utility>

namespace vantorel::test {

class GuardedWriteHook {
  public:
    explicit GuardedWriteHook(std::function<void(const std::string& path)> act) {
        GuardedWrite::testHooks().beforeRename = std::move(act);
    }
    ~GuardedWriteHook() { GuardedWrite::testHooks() = {}; }
    GuardedWriteHook(const GuardedWriteHook&) = delete;
    GuardedWriteHook& operator=(const GuardedWriteHook&) = delete;
};

} // namespace vantorel::test
