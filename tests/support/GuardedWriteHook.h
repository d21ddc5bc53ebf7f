// Plays another program writing right before a guarded write's rename
// check, or right after it passed, for the length of one test.
#pragma once

#include "platform/GuardedWrite.h"

#include <functional>
#include <string>
#include <utility>

namespace vantorel::test {

class GuardedWriteHook {
  public:
    explicit GuardedWriteHook(std::function<void(const std::string& path)> act,
                              bool afterCheck = false) {
        (afterCheck ? GuardedWrite::testHooks().afterCheck
                    : GuardedWrite::testHooks().beforeRename) = std::move(act);
    }
    ~GuardedWriteHook() { GuardedWrite::testHooks() = {}; }
    GuardedWriteHook(const GuardedWriteHook&) = delete;
    GuardedWriteHook& operator=(const GuardedWriteHook&) = delete;
};

} // namespace vantorel::test
