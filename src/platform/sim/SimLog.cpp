/*
 * Lists the kinds of the logged events and prints the log as text, one entry after another.
 */
#include "SimLog.h"

namespace platform::sim {

// A `from` at or past the end gives an empty list.
std::vector<Kind> SimLog::kinds(std::size_t from) const {
    std::vector<Kind> found;
    for (std::size_t i = from; i < m_entries.size(); ++i) {
        found.push_back(m_entries[i].kind());
    }
    return found;
}

std::ostream& operator<<(std::ostream& out, const LogEntry& entry) {
    return out << "at " << entry.at << " ms: " << entry.event;
}

std::ostream& operator<<(std::ostream& out, const SimLog& log) {
    for (const LogEntry& entry : log) {
        out << '\n' << entry;
    }
    return out;
}

} // namespace platform::sim
