#pragma once

#include "WinApi.h"

#include <string>

namespace win32 {

class Win32Platform;

// A form's top-level window: fixed border, caption, system menu and minimise box, no maximise
// box, a taskbar button while shown. One window class serves every form; each window keeps the
// object that owns it in its user data and hands every message that reaches the end of its
// procedure chain to the form.
class Win32Window final : public tk::NativeWindow {
public:
    Win32Window(Win32Platform& platform, const tk::WindowSpec& spec, tk::WindowSink& sink);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    tk::HWND handle() const override { return toolkitWindow(m_hWnd); }
    void show() override;
    void hide() override;
    bool visible() const override;
    void setCaption(const std::string& utf8) override;
    std::string caption() const override;
    void move(int x, int y) override;
    tk::PixelRect frame() const override;
    int windowState() const override;
    void setWindowState(int state) override;
    void bringToFront() override;
    void setTimer(tk::UINT id, tk::UINT intervalMs) override;
    void killTimer(tk::UINT id) override;
    tk::LRESULT defaultProc(tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) override;

    HWND hwnd() const { return m_hWnd; }

private:
    static LRESULT CALLBACK procedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void setHiddenState(int state);

    HWND m_hWnd = nullptr;
    // Null while the window is being created or destroyed: the form knows no window then, and
    // those messages go to the system's default procedure.
    tk::WindowSink* m_sink = nullptr;
    // While a hidden window changes its state: the system's move must not show it.
    bool m_keepHidden = false;
};

} // namespace win32
