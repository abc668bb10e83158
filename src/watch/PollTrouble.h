#pragma once

// The support log's account of the poll's failures: a poll that fails after one that was
// answered writes one line, and the first poll answered after failures writes one more, so
// that a help desk that is down for an hour costs two lines, not one every cycle.
//
// Contract: user-interface thread only; the duty watch tells it how each poll ended, with the
// reason it names in its own lines (which hold no query).

#include <string>

namespace watch {

class PollTrouble {
public:
    void failed(const std::string& reason);
    void answered(const std::string& reason);

private:
    bool m_failing = false;
};

} // namespace watch
