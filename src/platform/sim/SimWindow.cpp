/*
 * Simulates top-level windows and popup menus without a screen: calls change plain members, most
 * window changes are recorded with the platform, and messages reach the client synchronously
 * through WindowSlots. Timers run on the platform's SimClock, each tick scheduling the next before
 * it sends WM_TIMER. A menu keeps its owner's handle and sends its messages there, with onPopup
 * standing in for the user who picks an item. Handlers run inside these calls, so members are
 * brought up to date before a message goes out.
 */
#include "SimWindow.h"

#include "SimPlatform.h"
#include "platform/common/WindowSlots.h"

namespace platform::sim {

namespace {
// The simulated system cascades new windows from here, as Windows does for CW_USEDEFAULT.
int g_defaultPlaces = 0;
// Stepped by 4 before use, so the first menu gets 0x30014 and no handle is 0.
toolkit::WPARAM g_nextMenu = 0x30010;
} // namespace

SimWindow::SimWindow(SimPlatform& platform, const toolkit::WindowSpec& spec,
                     toolkit::WindowSink& sink)
    : m_platform(platform), m_spec(spec), m_hWnd(platform::common::WindowSlots::add(sink)),
      m_caption(spec.caption) {
    // Eight places, then the cascade starts over. The third window has step 52 and stands at 92,
    // 92; with a 300 by 200 client area its frame is 306 by 232.
    const int step = 26 * (g_defaultPlaces++ % 8);
    m_frame = {40 + step, 40 + step, spec.clientWidth + 2 * kBorder,
               spec.clientHeight + kCaption + 2 * kBorder};
    m_platform.windowCreated(*this);
    m_platform.record(WindowCreated{m_hWnd, spec.caption});
}

SimWindow::~SimWindow() {
    // The scheduled callbacks capture this, so they have to be cancelled before the window is
    // gone.
    for (const auto& [id, timer] : m_timers) {
        m_platform.clock().cancel(timer.next);
    }
    m_platform.record(WindowDestroyed{m_hWnd});
    m_platform.windowDestroyed(*this);
    // The slot goes last, so the handle is still registered while the platform handles the
    // destruction.
    platform::common::WindowSlots::remove(m_hWnd);
}

void SimWindow::show() {
    m_platform.checkRunning("show");
    m_visible = true;
    m_platform.record(WindowShown{m_hWnd, m_caption});
}

void SimWindow::hide() {
    m_visible = false;
    m_platform.record(WindowHidden{m_hWnd});
    // A window off the screen is not the active one any more.
    if (m_platform.foreground == m_hWnd) {
        m_platform.foreground = 0;
    }
}

void SimWindow::setCaption(const std::string& utf8) {
    m_caption = utf8;
    m_platform.record(CaptionSet{m_hWnd, utf8});
}

void SimWindow::move(int x, int y) {
    m_frame.x = x;
    m_frame.y = y;
    m_platform.record(WindowMoved{m_hWnd, x, y});
}

void SimWindow::setClientSize(int width, int height) {
    m_spec.clientWidth = width;
    m_spec.clientHeight = height;
    m_frame.width = width + 2 * kBorder;
    m_frame.height = height + kCaption + 2 * kBorder;
    // WM_SIZE packs the height above the low 16 bits that hold the width: 300 by 200 gives
    // 0x00C8012C. The width must fit in those 16 bits or it would spill into the height.
    platform::common::WindowSlots::send(m_hWnd, toolkit::WM_SIZE, toolkit::SIZE_RESTORED,
                                        (height << 16) | width);
}

void SimWindow::setWindowState(int state) {
    // Setting the same state again sends nothing, which also ends the recursion if a WM_SIZE
    // handler sets the state it was just told.
    if (state == m_state) {
        return;
    }
    m_state = state;
    m_platform.record(WindowStateChanged{m_hWnd, state});
    // The state goes out unchanged as the WM_SIZE code, so its values have to be the SIZE_ ones;
    // the initial 0 is SIZE_RESTORED.
    platform::common::WindowSlots::send(m_hWnd, toolkit::WM_SIZE,
                                        static_cast<toolkit::WPARAM>(state),
                                        (m_spec.clientHeight << 16) | m_spec.clientWidth);
}

void SimWindow::bringToFront() {
    m_platform.record(BroughtToFront{m_hWnd});
    m_platform.activate(m_hWnd);
}

void SimWindow::setTimer(toolkit::UINT id, toolkit::UINT intervalMs) {
    // Restarting a running timer replaces it. Without this the old callback would stay scheduled
    // and the id would tick twice as often.
    killTimer(id);
    const SimClock::Id next = m_platform.clock().schedule(m_platform.clock().now() + intervalMs,
                                                          [this, id] { tick(id); });
    m_timers[id] = {intervalMs, next};
}

void SimWindow::killTimer(toolkit::UINT id) {
    const auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        m_platform.clock().cancel(it->second.next);
        m_timers.erase(it);
    }
}

void SimWindow::tick(toolkit::UINT id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    // The next tick is due one interval from this one, whatever the handler does; a handler
    // that switches the timer off cancels it again.
    it->second.next = m_platform.clock().schedule(m_platform.clock().now() + it->second.interval,
                                                  [this, id] { tick(id); });
    // The handler may unload the form and with it this window, so nothing here touches the
    // window after the message.
    platform::common::WindowSlots::send(m_hWnd, toolkit::WM_TIMER, id, 0);
}

// Moves the pending tick, and with it the later ones, since tick counts from the time it runs.
// With an interval of 1000 and a tick due at 5000, a delay of 300 gives ticks at 5300 and 6300.
void SimWindow::delayNextTick(toolkit::UINT id, Millis by) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    SimClock& clock = m_platform.clock();
    const Millis due = clock.dueTime(it->second.next) + by;
    clock.cancel(it->second.next);
    it->second.next = clock.schedule(due, [this, id] { tick(id); });
}

std::map<toolkit::UINT, toolkit::UINT> SimWindow::activeTimers() const {
    std::map<toolkit::UINT, toolkit::UINT> active;
    for (const auto& [id, timer] : m_timers) {
        active[id] = timer.interval;
    }
    return active;
}

toolkit::LRESULT SimWindow::defaultProc(toolkit::UINT, toolkit::WPARAM, toolkit::LPARAM) {
    return 0;
}

// Stores the owner's handle, not the window, so messages go through the slot lookup.
SimMenu::SimMenu(SimPlatform& platform, toolkit::NativeWindow& owner,
                 std::vector<toolkit::MenuItemSpec> items)
    : m_platform(platform), m_owner(owner.handle()), m_items(std::move(items)),
      m_handle(g_nextMenu += 4) {}

// Goes through the whole list, so items that share an id change together; an unknown id changes
// nothing.
void SimMenu::setEnabled(toolkit::UINT id, bool enabled) {
    for (toolkit::MenuItemSpec& item : m_items) {
        if (item.id == id) {
            item.enabled = enabled;
        }
    }
}

// The first item with the caption decides. An unknown caption gives false, just as a disabled item
// does.
bool SimMenu::isEnabled(const std::string& caption) const {
    for (const toolkit::MenuItemSpec& item : m_items) {
        if (item.caption == caption) {
            return item.enabled;
        }
    }
    return false;
}

// Only notes the id; popupAtPointer sends the command once onPopup returns. A disabled item does
// not end the search, so a later enabled one with the same caption is still found.
bool SimMenu::choose(const std::string& caption) {
    for (const toolkit::MenuItemSpec& item : m_items) {
        if (item.caption == caption && item.caption != "-" && item.enabled) {
            m_chosen = item.id;
            return true;
        }
    }
    return false;
}

void SimMenu::popupAtPointer() {
    m_platform.record(PopupOpened{m_owner});
    // Clears the last choice, or a menu dismissed without one would repeat the earlier command.
    m_chosen = 0;
    // Sent before the menu counts as open, so the owner can enable or disable items before onPopup
    // looks at them.
    platform::common::WindowSlots::send(m_owner, toolkit::WM_INITMENUPOPUP, m_handle, 0);
    m_open = true;
    if (m_platform.onPopup) {
        m_platform.onPopup(*this);
    }
    m_open = false;
    // 0 means nothing was chosen, so an item with id 0 sends no command. The menu is already
    // closed, and nothing touches it after the send.
    if (m_chosen != 0) {
        platform::common::WindowSlots::send(m_owner, toolkit::WM_COMMAND, m_chosen, 0);
    }
}

} // namespace platform::sim
