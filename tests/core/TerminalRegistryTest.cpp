/*
 * Tests of a registry that maps string ids to shared terminal views. Commands and pastes reach
 * only the named view, and unknown ids are ignored. A second registration under an id replaces the
 * first, while unregisterIfSame leaves a newer one in place. The registry keeps its views alive,
 * and a view's sendText runs while no registry lock is held, including under concurrent use from
 * many threads.
 */
#include "core/TerminalRegistry.h"

#include "support/FakeTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vantorel;

using test::FakeTerminal;

TEST(TerminalRegistry, TypesCommandsAndPastesOnlyIntoTheNamedTerminal) {
    TerminalRegistry registry;
    auto first = std::make_shared<FakeTerminal>();
    auto other = std::make_shared<FakeTerminal>();
    registry.registerTerminal("tab", first);
    registry.registerTerminal("other", other);

    registry.sendCommand("/exit", "tab");
    registry.pasteText("'/tmp/a b.md' ", "tab");
    registry.sendCommand("ls", "missing");
    registry.pasteText("x", "missing");
    // sendCommand adds "\r" after the command, while a paste is typed exactly as given. The sends
    // to "missing" reach no view.
    EXPECT_EQ(first->typed, "/exit\r'/tmp/a b.md' ");
    EXPECT_EQ(other->typed, "");
    EXPECT_EQ(registry.terminal("missing"), nullptr);
}

TEST(TerminalRegistry, ReplacesAndRemovesEntries) {
    TerminalRegistry registry;
    auto first = std::make_shared<FakeTerminal>();
    auto second = std::make_shared<FakeTerminal>();
    registry.registerTerminal("id", first);
    registry.registerTerminal("id", second);
    EXPECT_EQ(registry.terminal("id"), second);

    // The removal happens only when the held view is the one passed in, so the stale "first"
    // leaves "second" registered.
    registry.unregisterIfSame("id", first);
    EXPECT_EQ(registry.terminal("id"), second) << "a newer registration survives";
    registry.unregisterIfSame("id", second);
    EXPECT_EQ(registry.terminal("id"), nullptr);
    registry.unregister("id"); // unknown ids are ignored

    // The registry holds its views: dropping every id releases the view.
    std::weak_ptr<FakeTerminal> watch = first;
    // The same view is held under two ids, so after first.reset() the registry's references are
    // all that keep it alive; it is released only when the last id goes.
    registry.registerTerminal("a", first);
    registry.registerTerminal("b", first);
    first.reset();
    registry.unregister("a");
    EXPECT_FALSE(watch.expired());
    registry.unregister("b");
    EXPECT_TRUE(watch.expired());
}

// A view that re-enters the registry while text is sent would deadlock if the
// lock were still held.
TEST(TerminalRegistry, SendsTextOutsideTheLockAndSurvivesConcurrentUse) {
    TerminalRegistry registry;
    struct Reentrant : TerminalView {
        explicit Reentrant(TerminalRegistry& r) : registry(r) {}
        void focus() override {}
        // Looking up "self" from inside sendText would block if the registry still held its lock
        // during the send.
        void sendText(std::string_view) override { seen = registry.terminal("self") != nullptr; }
        TerminalRegistry& registry;
        bool seen = false;
    };
    auto view = std::make_shared<Reentrant>(registry);
    registry.registerTerminal("self", view);
    registry.pasteText("x", "self");
    EXPECT_TRUE(view->seen);

    std::vector<std::thread> threads;
    std::atomic<int> sent{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            auto own = std::make_shared<FakeTerminal>();
            for (int i = 0; i < 2000; ++i) {
                // Ids carry the thread number, so no thread removes another thread's entry; each
                // thread cycles through 16 of its own ids.
                const std::string id = std::to_string(t) + ":" + std::to_string(i % 16);
                registry.registerTerminal(id, own);
                registry.sendCommand("c", id);
                if (registry.terminal(id))
                    ++sent;
                registry.unregister(id);
            }
            // Each sendCommand types "c\r", two bytes, so 2000 sends give 4000 bytes.
            EXPECT_EQ(own->typed.size(), 2u * 2000);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Every lookup made right after a registration found it: 8 threads × 2000 = 16000.
    EXPECT_EQ(sent.load(), 8 * 2000);
    // The churn of other ids leaves the earlier "self" entry in place.
    EXPECT_NE(registry.terminal("self"), nullptr);
}
