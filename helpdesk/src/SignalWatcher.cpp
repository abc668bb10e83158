#include "SignalWatcher.h"

#include <csignal>
#include <pthread.h>

namespace helpdesk {

namespace {

// SIGUSR1 only wakes the watcher when it is torn down without a stop signal having come.
sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

} // namespace

SignalWatcher::SignalWatcher() {
    const auto set = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::~SignalWatcher() {
    if (m_thread.joinable()) {
        pthread_kill(m_thread.native_handle(), SIGUSR1);
        m_thread.join();
    }
}

void SignalWatcher::start(std::function<void()> onSignal) {
    m_thread = std::thread([onSignal = std::move(onSignal)] {
        const auto set = watchedSignals();
        int signal = 0;
        if (sigwait(&set, &signal) == 0 && signal != SIGUSR1) {
            onSignal();
        }
    });
}

} // namespace helpdesk
