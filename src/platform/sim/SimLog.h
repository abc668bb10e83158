#pragma once

// The simulated platform's log: every event in the order it happened, each with the virtual
// time it happened at, and the questions a test asks of it. A test may clear it between steps
// (a long run does, so that it does not grow).

#include "SimClock.h"
#include "SimEvent.h"

#include <cstddef>
#include <ostream>
#include <vector>

namespace platform::sim {

struct LogEntry {
    Millis at = 0;
    Event event;

    Kind kind() const { return Kind::of(event); }
    // The event as that kind, or nullptr when it is another.
    template <EventKind K>
    const K* as() const {
        return std::get_if<K>(&event);
    }
};

class SimLog {
public:
    void add(Millis at, Event event) { m_entries.push_back({at, std::move(event)}); }
    void clear() { m_entries.clear(); }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const LogEntry& operator[](std::size_t i) const { return m_entries.at(i); }
    const LogEntry& front() const { return m_entries.front(); }
    const LogEntry& back() const { return m_entries.back(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    // Every event of kind K, in order.
    template <EventKind K>
    std::vector<const K*> all() const {
        std::vector<const K*> found;
        for (const LogEntry& entry : m_entries) {
            if (const K* e = entry.as<K>()) {
                found.push_back(e);
            }
        }
        return found;
    }

    // The index of the first event of kind K that `matches`, or -1.
    template <EventKind K, typename Matches>
    long indexOf(Matches matches) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (const K* e = m_entries[i].as<K>(); e && matches(*e)) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }
    // The index of the first event of kind K, or -1.
    template <EventKind K>
    long indexOf() const {
        return indexOf<K>([](const K&) { return true; });
    }

    // The kinds of the events from index `from` on, in order.
    std::vector<Kind> kinds(std::size_t from = 0) const;

private:
    std::vector<LogEntry> m_entries;
};

// "at 1200 ms: Navigate{owner=65537, url=\"...\"}"
std::ostream& operator<<(std::ostream& out, const LogEntry& entry);
// One entry a line, for a failure message that needs the whole story.
std::ostream& operator<<(std::ostream& out, const SimLog& log);

} // namespace platform::sim
