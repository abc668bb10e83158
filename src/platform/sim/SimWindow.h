#pragma once

#include "SimClock.h"
#include "toolkit/Native.h"

#include <map>
#include <string>
#include <vector>

namespace platform::sim {

class SimPlatform;

// A simulated top-level window. Its messages go through the toolkit's window slots.
class SimWindow final : public toolkit::NativeWindow {
public:
    SimWindow(SimPlatform& platform, const toolkit::WindowSpec& spec, toolkit::WindowSink& sink);
    ~SimWindow() override;

    toolkit::HWND handle() const override { return m_hWnd; }
    void show() override;
    void hide() override;
    bool visible() const override { return m_visible; }
    void setCaption(const std::string& utf8) override;
    std::string caption() const override { return m_caption; }
    void move(int x, int y) override;
    toolkit::PixelRect frame() const override { return m_frame; }
    void setClientSize(int width, int height) override;
    int windowState() const override { return m_state; }
    void setWindowState(int state) override;
    void bringToFront() override;
    void setTimer(toolkit::UINT id, toolkit::UINT intervalMs) override;
    void killTimer(toolkit::UINT id) override;
    toolkit::LRESULT defaultProc(toolkit::UINT msg, toolkit::WPARAM wParam,
                                 toolkit::LPARAM lParam) override;

    // What a test looks at.
    bool topmost = false;
    bool hasTaskbarButton() const { return m_visible; }
    // What the window was made with, its client area's size as it is now.
    const toolkit::WindowSpec& spec() const { return m_spec; }
    std::map<toolkit::UINT, toolkit::UINT> activeTimers() const;
    // Holds back the next tick of a running timer, as a busy real message loop delivers
    // WM_TIMER late.
    void delayNextTick(toolkit::UINT id, Millis by);

    // The border and caption that the simulated system adds around a client area.
    static constexpr int kBorder = 3;
    static constexpr int kCaption = 26;

private:
    void tick(toolkit::UINT id);

    SimPlatform& m_platform;
    toolkit::WindowSpec m_spec;
    toolkit::HWND m_hWnd;
    std::string m_caption;
    toolkit::PixelRect m_frame;
    bool m_visible = false;
    int m_state = 0;
    struct RunningTimer {
        toolkit::UINT interval;
        SimClock::Id next;
    };
    std::map<toolkit::UINT, RunningTimer> m_timers;
};

class SimMenu final : public toolkit::NativeMenu {
public:
    SimMenu(SimPlatform& platform, toolkit::NativeWindow& owner,
            std::vector<toolkit::MenuItemSpec> items);

    toolkit::WPARAM handle() const override { return m_handle; }
    void setEnabled(toolkit::UINT id, bool enabled) override;
    void popupAtPointer() override;

    // For a test, while the menu is open.
    const std::vector<toolkit::MenuItemSpec>& items() const { return m_items; }
    bool isEnabled(const std::string& caption) const;
    // Chooses the item with that caption, as a click would; a disabled item or a separator
    // cannot be chosen and the menu stays open.
    bool choose(const std::string& caption);
    bool isOpen() const { return m_open; }

private:
    SimPlatform& m_platform;
    toolkit::HWND m_owner;
    std::vector<toolkit::MenuItemSpec> m_items;
    toolkit::WPARAM m_handle;
    bool m_open = false;
    toolkit::UINT m_chosen = 0;
};

} // namespace platform::sim
