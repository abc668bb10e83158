#pragma once

#include "WinApi.h"

#include <string>

namespace platform::win32 {

class Win32Platform;

// A form's top-level window: fixed border, caption, system menu and minimise box, no maximise
// box, a taskbar button while shown. One window class serves every form; each window keeps the
// object that owns it in its user data and hands every message that reaches the end of its
// procedure chain to the form. A form that receives the keyboard focus passes it on to its
// browser, the first control in its tab order, so that the agent can type into the page as
// soon as the window is active.
class Win32Window final : public toolkit::NativeWindow {
public:
    // The one window class of every form, the same in every copy of the client.
    static constexpr wchar_t kClassName[] = L"OrvanekfForm";

    Win32Window(Win32Platform& platform, const toolkit::WindowSpec& spec,
                toolkit::WindowSink& sink);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    toolkit::HWND handle() const override { return toolkitWindow(m_hWnd); }
    void show() override;
    void hide() override;
    bool visible() const override;
    void setCaption(const std::string& utf8) override;
    std::string caption() const override;
    void move(int x, int y) override;
    toolkit::PixelRect frame() const override;
    void setClientSize(int width, int height) override;
    int windowState() const override;
    void setWindowState(int state) override;
    void bringToFront() override;
    void setTimer(toolkit::UINT id, toolkit::UINT intervalMs) override;
    void killTimer(toolkit::UINT id) override;
    toolkit::LRESULT defaultProc(toolkit::UINT msg, toolkit::WPARAM wParam,
                                 toolkit::LPARAM lParam) override;

    HWND hwnd() const { return m_hWnd; }

private:
    static LRESULT CALLBACK procedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void setHiddenState(int state);

    Win32Platform& m_platform;
    HWND m_hWnd = nullptr;
    // Null while the window is being created or destroyed: the form knows no window then, and
    // those messages go to the system's default procedure.
    toolkit::WindowSink* m_sink = nullptr;
    // While a hidden window changes its state: the system's move must not show it.
    bool m_keepHidden = false;
};

} // namespace platform::win32
