#pragma once

#include <functional>
#include <thread>

namespace helpdesk {

// Turns SIGINT and SIGTERM into a call on a thread of its own, where it is safe to stop the
// server. The signals are blocked in the constructing thread and in every thread it starts
// afterwards, so construct it before any other thread exists.
class SignalWatcher {
public:
    SignalWatcher();
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // onSignal runs at most once, on the watcher's thread.
    void start(std::function<void()> onSignal);

private:
    std::thread m_thread;
};

} // namespace helpdesk
