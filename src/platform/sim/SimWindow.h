#pragma once

#include "SimClock.h"
#include "toolkit/Native.h"

#include <map>
#include <string>
#include <vector>

namespace sim {

class SimPlatform;

// A simulated top-level window. Its messages go through the toolkit's window slots.
class SimWindow final : public tk::NativeWindow {
public:
    SimWindow(SimPlatform& platform, const tk::WindowSpec& spec, tk::WindowSink& sink);
    ~SimWindow() override;

    tk::HWND handle() const override { return m_hWnd; }
    void show() override;
    void hide() override;
    bool visible() const override { return m_visible; }
    void setCaption(const std::string& utf8) override { m_caption = utf8; }
    std::string caption() const override { return m_caption; }
    void move(int x, int y) override;
    tk::PixelRect frame() const override { return m_frame; }
    int windowState() const override { return m_state; }
    void setWindowState(int state) override;
    void bringToFront() override;
    void setTimer(tk::UINT id, tk::UINT intervalMs) override;
    void killTimer(tk::UINT id) override;
    tk::LRESULT defaultProc(tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) override;

    // What a test looks at.
    bool topmost = false;
    bool hasTaskbarButton() const { return m_visible; }
    const tk::WindowSpec& spec() const { return m_spec; }
    std::map<tk::UINT, tk::UINT> activeTimers() const;
    // Holds back the next tick of a running timer, as a busy real message loop delivers
    // WM_TIMER late.
    void delayNextTick(tk::UINT id, Millis by);

    // The border and caption that the simulated system adds around a client area.
    static constexpr int kBorder = 3;
    static constexpr int kCaption = 26;

private:
    void tick(tk::UINT id);

    SimPlatform& m_platform;
    tk::WindowSpec m_spec;
    tk::HWND m_hWnd;
    std::string m_caption;
    tk::PixelRect m_frame;
    bool m_visible = false;
    int m_state = 0;
    struct RunningTimer {
        tk::UINT interval;
        SimClock::Id next;
    };
    std::map<tk::UINT, RunningTimer> m_timers;
};

class SimMenu final : public tk::NativeMenu {
public:
    SimMenu(SimPlatform& platform, tk::NativeWindow& owner, std::vector<tk::MenuItemSpec> items);

    tk::WPARAM handle() const override { return m_handle; }
    void setEnabled(tk::UINT id, bool enabled) override;
    void popupAtPointer() override;

    // For a test, while the menu is open.
    const std::vector<tk::MenuItemSpec>& items() const { return m_items; }
    bool isEnabled(const std::string& caption) const;
    // Chooses the item with that caption, as a click would; a disabled item or a separator
    // cannot be chosen and the menu stays open.
    bool choose(const std::string& caption);
    bool isOpen() const { return m_open; }

private:
    SimPlatform& m_platform;
    tk::HWND m_owner;
    std::vector<tk::MenuItemSpec> m_items;
    tk::WPARAM m_handle;
    bool m_open = false;
    tk::UINT m_chosen = 0;
};

} // namespace sim
