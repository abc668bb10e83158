#pragma once

// Which of the keys a browser user expects a window's browser has, and what the client does
// with them itself: a reload asks for a failed page again (FailedPage), the others the browser
// does. The console and the page windows have every key; the login window, a small window for
// one form, has the reload alone.
//
// Contract: UI thread; the owner gives it the browser's browserKeyPressed and zoomChanged.

#include "FailedPage.h"
#include "toolkit/BrowserEvents.h"

#include <functional>

namespace common {

enum class KeySet { ReloadOnly, All };

class BrowserKeys {
public:
    // `zoomed` hears of each zoom of the agent's; none for a window whose zoom is not kept.
    BrowserKeys(FailedPage& page, KeySet keys, std::function<void(int percent)> zoomed = {})
        : m_page(page), m_keys(keys), m_zoomed(std::move(zoomed)) {}

    // True when the browser is to do what the key asks.
    bool pressed(toolkit::BrowserKey key) {
        if (key == toolkit::BrowserKey::Reload) {
            return !m_page.reload();
        }
        return m_keys == KeySet::All;
    }
    void zoomChanged(int percent) {
        if (m_zoomed) {
            m_zoomed(percent);
        }
    }

private:
    FailedPage& m_page;
    KeySet m_keys;
    std::function<void(int)> m_zoomed;
};

} // namespace common
