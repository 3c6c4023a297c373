#pragma once
// Independent jobs done on worker threads, their results handed back to the
// caller in the order the jobs were given: a long run of documents (every
// owner's invoice) renders on all processors while one thread writes the
// files in order.

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kelvo {

template <typename Job, typename Result>
class OrderedWorkers {
  public:
    using Work = std::function<Result(const Job&)>;
    // Each worker thread calls makeWork once, on that thread, and uses what it
    // returns for all its jobs: per-thread state (caches) lives in it and is
    // destroyed on the same thread. At most `window` jobs are waiting, being
    // done or done but not yet taken, so memory stays bounded however many
    // jobs there are.
    OrderedWorkers(int threads, size_t window, std::function<Work()> makeWork)
        : m_window(std::max<size_t>(window, 1)), m_makeWork(std::move(makeWork)) {
        for (int i = 0; i < std::max(threads, 1); ++i) {
            m_threads.emplace_back(QThread::create([this] { run(); }));
            m_threads.back()->start();
        }
    }
    // Jobs not yet started are dropped; the jobs being done are finished.
    ~OrderedWorkers() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (const auto& t : m_threads) {
            t->wait();
        }
    }
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // True when the next add() would pass the window: take() first.
    bool full() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_slots.size() >= m_window;
    }
    bool empty() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_slots.empty();
    }
    void add(Job job) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_slots.push_back(Slot{std::move(job), std::nullopt, nullptr});
        }
        m_wake.notify_one();
    }
    // The result of the oldest job not yet taken, waiting for it when needed;
    // a job that failed throws its exception here, in its turn.
    Result take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] {
            return !m_slots.empty() && (m_slots.front().result || m_slots.front().error);
        });
        Slot slot = std::move(m_slots.front());
        m_slots.pop_front();
        ++m_taken;
        lock.unlock();
        if (slot.error) {
            std::rethrow_exception(slot.error);
        }
        return std::move(*slot.result);
    }

  private:
    struct Slot {
        Job job;
        std::optional<Result> result;
        std::exception_ptr error;
    };

    void run() {
        std::optional<Work> work;
        std::exception_ptr startError;
        try {
            work = m_makeWork();
        } catch (...) {
            startError = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_started < m_taken + m_slots.size(); });
            if (m_stop) {
                break;
            }
            // A deque keeps its other elements in place when one is added at
            // the back or taken from the front, and this one is only taken
            // once it is done.
            Slot& slot = m_slots[m_started - m_taken];
            ++m_started;
            const Job job = std::move(slot.job);
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr error = startError;
            if (!error) {
                try {
                    result.emplace((*work)(job));
                } catch (...) {
                    error = std::current_exception();
                }
            }
            lock.lock();
            slot.result = std::move(result);
            slot.error = error;
            m_done.notify_all();
        }
        lock.unlock();
        work.reset();  // on this thread
    }

    const size_t m_window;
    const std::function<Work()> m_makeWork;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a job was added, or stop
    std::condition_variable m_done;  // a job was done
    std::deque<Slot> m_slots;        // oldest first: waiting, being done, done
    size_t m_taken = 0;              // jobs taken off the front so far
    size_t m_started = 0;            // jobs handed to a worker so far
    bool m_stop = false;
    std::vector<std::unique_ptr<QThread>> m_threads;
};

}  // namespace kelvo
