/*
 * Keeps scheduled actions in a map ordered by time and id, with a second map from id to time so
 * that cancel can rebuild the key.
 */
#include "SimClock.h"

namespace platform::sim {

SimClock::Id SimClock::schedule(Millis at, std::function<void()> action) {
    const Id id = m_nextId++;
    m_queue.emplace(std::make_pair(at, id), std::move(action));
    m_times.emplace(id, at);
    return id;
}

void SimClock::cancel(Id id) {
    const auto it = m_times.find(id);
    if (it == m_times.end()) {
        return;
    }
    m_queue.erase({it->second, id});
    m_times.erase(it);
}

Millis SimClock::dueTime(Id id) const {
    const auto it = m_times.find(id);
    return it == m_times.end() ? m_now : it->second;
}

void SimClock::advance(Millis ms) {
    const Millis end = m_now + ms;
    while (!m_queue.empty() && m_queue.begin()->first.first <= end) {
        // The entry leaves both maps before its action runs, so the action may schedule or cancel
        // work, even its own id.
        auto node = m_queue.extract(m_queue.begin());
        m_times.erase(node.key().second);
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = end;
}

} // namespace platform::sim
