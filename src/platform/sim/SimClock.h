#pragma once

// The simulated platform's virtual clock. Nothing happens by itself: a test advances the clock,
// and everything that falls due on the way (timer ticks, page loads, finished transfers) runs in
// the order of its time, ties in the order it was scheduled. Work scheduled while the clock
// advances, a timer switched on by a handler say, runs in the same advance when it falls due.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform::sim {

using Millis = std::int64_t;

class SimClock {
public:
    using Id = std::uint64_t;

    Millis now() const { return m_now; }
    Id schedule(Millis at, std::function<void()> action);
    void cancel(Id id);
    // When a scheduled action is due; now() for one that is not scheduled.
    Millis dueTime(Id id) const;
    // Runs everything due up to now + ms, then sets now to that time.
    void advance(Millis ms);
    std::size_t pending() const { return m_queue.size(); }

private:
    Millis m_now = 0;
    Id m_nextId = 1;
    // Keyed by (time, id): the id keeps the order of scheduling among ties.
    std::map<std::pair<Millis, Id>, std::function<void()>> m_queue;
    std::map<Id, Millis> m_times;
};

} // namespace platform::sim
