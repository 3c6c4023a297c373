// Jobs done on worker threads come back in the order they were given, never
// more than the window at a time, and a failed job stops the run in its turn.

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "reports/OrderedWorkers.h"

namespace kelvo::test {
namespace {

using namespace std::chrono_literals;

// Later jobs finish first (the first ones sleep longest), on four threads.
TEST(OrderedWorkers, ResultsComeInTheOrderOfTheJobsWithinTheWindow) {
    std::atomic<int> started{0};
    std::atomic<int> taken{0};
    std::atomic<int> mostAhead{0};
    std::vector<int> results;
    {
        OrderedWorkers<int, int> workers(4, 6, [&]() -> OrderedWorkers<int, int>::Work {
            return [&](const int& job) {
                const int ahead = ++started - taken;
                int seen = mostAhead.load();
                while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(job % 5 == 0 ? 8 : 1));
                return job * 10;
            };
        });
        for (int job = 0; job < 40; ++job) {
            while (workers.full()) {
                results.push_back(workers.take());
                ++taken;
            }
            workers.add(job);
        }
        while (!workers.empty()) {
            results.push_back(workers.take());
            ++taken;
        }
    }
    ASSERT_EQ(results.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(results[size_t(i)], i * 10);
    }
    EXPECT_LE(mostAhead.load(), 6);
}

// Each thread's state is made and destroyed on that thread, once.
TEST(OrderedWorkers, EachThreadKeepsItsOwnWorkOnItsOwnThread) {
    std::atomic<int> made{0};
    std::atomic<int> destroyedElsewhere{0};
    struct State {
        QThread* thread = QThread::currentThread();
        std::atomic<int>* elsewhere = nullptr;
        ~State() {
            if (QThread::currentThread() != thread) {
                ++*elsewhere;
            }
        }
    };
    {
        using Workers = OrderedWorkers<int, QThread*>;
        Workers workers(3, 9, [&]() -> Workers::Work {
            ++made;
            auto state = std::make_shared<State>();
            state->elsewhere = &destroyedElsewhere;
            return [state](const int&) { return state->thread; };
        });
        for (int job = 0; job < 9; ++job) {
            workers.add(job);
        }
        while (!workers.empty()) {
            EXPECT_NE(workers.take(), QThread::currentThread());
        }
    }
    EXPECT_EQ(made.load(), 3);
    EXPECT_EQ(destroyedElsewhere.load(), 0);
}

// The results before a failed job are handed back; the failure is thrown in
// its turn; stopping leaves the jobs not yet started undone.
TEST(OrderedWorkers, AFailedJobThrowsInItsTurnAndStoppingDropsTheRest) {
    std::atomic<int> done{0};
    std::vector<int> results;
    bool threw = false;
    {
        OrderedWorkers<int, int> workers(2, 50, [&]() -> OrderedWorkers<int, int>::Work {
            return [&](const int& job) {
                if (job == 3) {
                    throw std::runtime_error("job 3 failed");
                }
                std::this_thread::sleep_for(job > 5 ? 50ms : 2ms);
                ++done;
                return job;
            };
        });
        for (int job = 0; job < 50; ++job) {
            workers.add(job);
        }
        try {
            for (;;) {
                results.push_back(workers.take());
            }
        } catch (const std::runtime_error& e) {
            threw = true;
            EXPECT_STREQ(e.what(), "job 3 failed");
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2}));
    EXPECT_LT(done.load(), 49);  // the destructor did not run every job
}

}  // namespace
}  // namespace kelvo::test
