#pragma once

// What the simulated platform logs: one small struct per kind of event, with the arguments of
// the call as fields, so that a test compares fields instead of formatted text.
//
// A system call's event is named exactly as the call and holds its arguments as the client
// passed them, records as copies of the bytes handed over (taken before the call fills
// anything in). A call of a control keeps the control's own name for it (Navigate, Execute,
// GetChunk, LoadPicture). What happens to a window, or what the test makes the simulated system
// do, is named for what happened.
//
// Every kind prints itself readably (operator<<), which GoogleTest uses in failure messages.

#include "toolkit/NoticeKind.h"
#include "toolkit/Records.h"
#include "toolkit/Types.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform::sim {

// A text argument of a system call; nullopt where the client passed a null pointer.
using CallText = std::optional<std::string>;

// --- windows and menus -------------------------------------------------------------------------
struct WindowCreated {
    static constexpr std::string_view kName = "WindowCreated";
    toolkit::HWND hWnd;
    std::string caption;
    bool operator==(const WindowCreated&) const = default;
};
struct WindowDestroyed {
    static constexpr std::string_view kName = "WindowDestroyed";
    toolkit::HWND hWnd;
    bool operator==(const WindowDestroyed&) const = default;
};
struct WindowShown {
    static constexpr std::string_view kName = "WindowShown";
    toolkit::HWND hWnd;
    std::string caption; // the caption it showed with
    bool operator==(const WindowShown&) const = default;
};
struct WindowHidden {
    static constexpr std::string_view kName = "WindowHidden";
    toolkit::HWND hWnd;
    bool operator==(const WindowHidden&) const = default;
};
struct WindowMoved {
    static constexpr std::string_view kName = "WindowMoved";
    toolkit::HWND hWnd;
    int x;
    int y;
    bool operator==(const WindowMoved&) const = default;
};
struct CaptionSet {
    static constexpr std::string_view kName = "CaptionSet";
    toolkit::HWND hWnd;
    std::string caption;
    bool operator==(const CaptionSet&) const = default;
};
// The window state changed (0 normal, 1 minimised, 2 maximised).
struct WindowStateChanged {
    static constexpr std::string_view kName = "WindowStateChanged";
    toolkit::HWND hWnd;
    int state;
    bool operator==(const WindowStateChanged&) const = default;
};
struct BroughtToFront {
    static constexpr std::string_view kName = "BroughtToFront";
    toolkit::HWND hWnd;
    bool operator==(const BroughtToFront&) const = default;
};
struct PopupOpened {
    static constexpr std::string_view kName = "PopupOpened";
    toolkit::HWND owner;
    bool operator==(const PopupOpened&) const = default;
};

// --- what the test makes the simulated system do -----------------------------------------------
struct CloseBoxClicked {
    static constexpr std::string_view kName = "CloseBoxClicked";
    toolkit::HWND hWnd;
    bool operator==(const CloseBoxClicked&) const = default;
};
struct TaskbarRecreated {
    static constexpr std::string_view kName = "TaskbarRecreated";
    bool operator==(const TaskbarRecreated&) const = default;
};

// --- the end of the program --------------------------------------------------------------------
// The program ended at once.
struct End {
    static constexpr std::string_view kName = "End";
    bool operator==(const End&) const = default;
};
// Something was asked of the simulation after the program had ended; nothing may be.
struct AfterEnd {
    static constexpr std::string_view kName = "AfterEnd";
    std::string what; // the operation asked for
    bool operator==(const AfterEnd&) const = default;
};

// --- the controls ------------------------------------------------------------------------------
struct Navigate {
    static constexpr std::string_view kName = "Navigate";
    toolkit::HWND owner; // the window of the browser
    std::string url;
    bool operator==(const Navigate&) const = default;
};
// The browser was given a page of the client's own to show.
struct ShowHtml {
    static constexpr std::string_view kName = "ShowHtml";
    toolkit::HWND owner; // the window of the browser
    std::string html;
    bool operator==(const ShowHtml&) const = default;
};
// The transfer control was asked to start a request (before it knows whether it starts).
struct Execute {
    static constexpr std::string_view kName = "Execute";
    std::string url;
    bool operator==(const Execute&) const = default;
};
struct GetChunk {
    static constexpr std::string_view kName = "GetChunk";
    std::size_t maxBytes;
    bool operator==(const GetChunk&) const = default;
};
// A picture box was asked to load a file (before it knows whether the file is a picture).
struct LoadPicture {
    static constexpr std::string_view kName = "LoadPicture";
    std::string path;
    bool operator==(const LoadPicture&) const = default;
};

// --- the named system calls --------------------------------------------------------------------
struct InitCommonControls {
    static constexpr std::string_view kName = "InitCommonControls";
    bool operator==(const InitCommonControls&) const = default;
};
struct SetWindowPos {
    static constexpr std::string_view kName = "SetWindowPos";
    toolkit::HWND hWnd;
    toolkit::HWND insertAfter;
    int x;
    int y;
    int cx;
    int cy;
    toolkit::UINT flags;
    bool operator==(const SetWindowPos&) const = default;
};
struct GetWindowLongA {
    static constexpr std::string_view kName = "GetWindowLongA";
    toolkit::HWND hWnd;
    int index;
    bool operator==(const GetWindowLongA&) const = default;
};
struct SetWindowLongA {
    static constexpr std::string_view kName = "SetWindowLongA";
    toolkit::HWND hWnd;
    int index;
    toolkit::LONG_PTR value;
    bool operator==(const SetWindowLongA&) const = default;
};
struct SetForegroundWindow {
    static constexpr std::string_view kName = "SetForegroundWindow";
    toolkit::HWND hWnd;
    bool operator==(const SetForegroundWindow&) const = default;
};
struct RegisterWindowMessageA {
    static constexpr std::string_view kName = "RegisterWindowMessageA";
    CallText name;
    bool operator==(const RegisterWindowMessageA&) const = default;
};
// NIM_ADD, NIM_MODIFY or NIM_DELETE with the 88-byte record as handed over.
struct Shell_NotifyIconA {
    static constexpr std::string_view kName = "Shell_NotifyIconA";
    toolkit::DWORD message;
    toolkit::NOTIFYICONDATAA_V1 data;
    bool operator==(const Shell_NotifyIconA& other) const;
};
struct GetPrivateProfileStringA {
    static constexpr std::string_view kName = "GetPrivateProfileStringA";
    CallText section;
    CallText key;
    CallText defaultValue;
    toolkit::DWORD size;
    CallText fileName;
    bool operator==(const GetPrivateProfileStringA&) const = default;
};
struct WritePrivateProfileStringA {
    static constexpr std::string_view kName = "WritePrivateProfileStringA";
    CallText section;
    CallText key;
    CallText value;
    CallText fileName;
    bool operator==(const WritePrivateProfileStringA&) const = default;
};
struct RegOpenKeyExA {
    static constexpr std::string_view kName = "RegOpenKeyExA";
    toolkit::HKEY root;
    CallText subKey;
    toolkit::DWORD access;
    bool operator==(const RegOpenKeyExA&) const = default;
};
struct RegQueryValueExA {
    static constexpr std::string_view kName = "RegQueryValueExA";
    toolkit::HKEY key;
    CallText valueName;
    toolkit::DWORD size; // the size the client passed in; 0 for a null size
    bool operator==(const RegQueryValueExA&) const = default;
};
struct RegCloseKey {
    static constexpr std::string_view kName = "RegCloseKey";
    toolkit::HKEY key;
    bool operator==(const RegCloseKey&) const = default;
};
struct sndPlaySoundA {
    static constexpr std::string_view kName = "sndPlaySoundA";
    CallText path;
    toolkit::UINT flags;
    bool operator==(const sndPlaySoundA&) const = default;
};
struct GetVersionExA {
    static constexpr std::string_view kName = "GetVersionExA";
    toolkit::OSVERSIONINFOA info;
    bool operator==(const GetVersionExA& other) const;
};
struct GetComputerNameA {
    static constexpr std::string_view kName = "GetComputerNameA";
    toolkit::DWORD size;              // the size the client passed in
    std::vector<std::uint8_t> buffer; // the buffer's bytes as the client passed it
    bool operator==(const GetComputerNameA&) const = default;
};
struct GetCurrentProcess {
    static constexpr std::string_view kName = "GetCurrentProcess";
    bool operator==(const GetCurrentProcess&) const = default;
};
struct OpenProcessToken {
    static constexpr std::string_view kName = "OpenProcessToken";
    toolkit::HANDLE process;
    toolkit::DWORD access;
    bool operator==(const OpenProcessToken&) const = default;
};
struct LookupPrivilegeValueA {
    static constexpr std::string_view kName = "LookupPrivilegeValueA";
    CallText systemName;
    CallText name;
    bool operator==(const LookupPrivilegeValueA&) const = default;
};
struct AdjustTokenPrivileges {
    static constexpr std::string_view kName = "AdjustTokenPrivileges";
    toolkit::HANDLE token;
    toolkit::BOOL disableAll;
    toolkit::TOKEN_PRIVILEGES2 newState;
    toolkit::DWORD bufferLength;
    toolkit::DWORD returnLength; // the value the client's returned-length variable held
    bool operator==(const AdjustTokenPrivileges& other) const;
};
struct ExitWindowsEx {
    static constexpr std::string_view kName = "ExitWindowsEx";
    toolkit::UINT flags;
    toolkit::DWORD reason;
    bool operator==(const ExitWindowsEx&) const = default;
};
// A line for whoever looks after the client, as the client passed it (ANSI code page).
struct OutputDebugStringA {
    static constexpr std::string_view kName = "OutputDebugStringA";
    CallText text;
    bool operator==(const OutputDebugStringA&) const = default;
};
// A line of the support log, as the client passed it (UTF-8).
struct LogEvent {
    static constexpr std::string_view kName = "LogEvent";
    std::string text;
    bool operator==(const LogEvent&) const = default;
};
// What the client said its tray icon means now (UTF-8).
struct TrayIconDescribed {
    static constexpr std::string_view kName = "TrayIconDescribed";
    toolkit::HWND hWnd = 0;
    toolkit::UINT uID = 0;
    std::string text;
    bool operator==(const TrayIconDescribed&) const = default;
};
// The record is the call's to fill, so the event holds nothing of it.
struct GetLocalTime {
    static constexpr std::string_view kName = "GetLocalTime";
    bool operator==(const GetLocalTime&) const = default;
};

// --- the notification, the request for attention and the message to another copy -------------
// NIM_MODIFY of a balloon with the 488-byte record as handed over; with the notice's kind where
// the client handed it over as a notice (Platform::showNotice).
struct Shell_NotifyIconA_V2 {
    static constexpr std::string_view kName = "Shell_NotifyIconA_V2";
    toolkit::DWORD message;
    toolkit::NOTIFYICONDATAA_V2 data;
    std::optional<toolkit::NoticeKind> kind = std::nullopt;
    bool operator==(const Shell_NotifyIconA_V2& other) const;
};
struct FlashWindowEx {
    static constexpr std::string_view kName = "FlashWindowEx";
    toolkit::FLASHWINFO info;
    bool operator==(const FlashWindowEx& other) const;
};
struct SendMessageTimeoutA {
    static constexpr std::string_view kName = "SendMessageTimeoutA";
    toolkit::HWND hWnd;
    toolkit::UINT msg;
    toolkit::WPARAM wParam;
    toolkit::LPARAM lParam;
    toolkit::UINT flags;
    toolkit::UINT timeoutMs;
    bool operator==(const SendMessageTimeoutA&) const = default;
};
// The agent clicked the balloon of the icon (hWnd, uID).
struct BalloonClicked {
    static constexpr std::string_view kName = "BalloonClicked";
    toolkit::HWND hWnd;
    toolkit::UINT uID;
    bool operator==(const BalloonClicked&) const = default;
};

using Event =
    std::variant<WindowCreated, WindowDestroyed, WindowShown, WindowHidden, WindowMoved, CaptionSet,
                 WindowStateChanged, BroughtToFront, PopupOpened, CloseBoxClicked, TaskbarRecreated,
                 End, AfterEnd, Navigate, ShowHtml, Execute, GetChunk, LoadPicture,
                 InitCommonControls, SetWindowPos, GetWindowLongA, SetWindowLongA,
                 SetForegroundWindow, RegisterWindowMessageA, Shell_NotifyIconA,
                 GetPrivateProfileStringA, WritePrivateProfileStringA, RegOpenKeyExA,
                 RegQueryValueExA, RegCloseKey, sndPlaySoundA, GetVersionExA, GetComputerNameA,
                 GetCurrentProcess, OpenProcessToken, LookupPrivilegeValueA, AdjustTokenPrivileges,
                 ExitWindowsEx, Shell_NotifyIconA_V2, FlashWindowEx, SendMessageTimeoutA,
                 BalloonClicked, OutputDebugStringA, LogEvent, TrayIconDescribed, GetLocalTime>;

// The place of K among the kinds of V; the number of kinds when K is none of them.
template <typename K, typename... Kinds>
constexpr std::size_t indexIn(std::type_identity<std::variant<Kinds...>>) {
    constexpr bool same[] = {std::is_same_v<K, Kinds>...};
    std::size_t i = 0;
    while (i < sizeof...(Kinds) && !same[i]) {
        ++i;
    }
    return i;
}

template <typename K>
concept EventKind = indexIn<K>(std::type_identity<Event>{})
< std::variant_size_v<Event>;

// The kind of an event, for comparing the order of what happened without the fields; it prints
// as the kind's name.
class Kind {
public:
    template <EventKind K>
    static constexpr Kind of() {
        return Kind(indexIn<K>(std::type_identity<Event>{}));
    }
    static Kind of(const Event& event) { return Kind(event.index()); }
    std::string_view name() const;
    bool operator==(const Kind&) const = default;

private:
    constexpr explicit Kind(std::size_t index) : m_index(index) {}
    std::size_t m_index;
};

template <EventKind K>
constexpr Kind kind() {
    return Kind::of<K>();
}

std::ostream& operator<<(std::ostream& out, Kind kind);
// An event as its kind's name and its fields: Navigate{owner=65537, url="http://..."}.
std::ostream& operator<<(std::ostream& out, const Event& event);
template <EventKind K>
std::ostream& operator<<(std::ostream& out, const K& event) {
    return out << Event(event);
}

} // namespace platform::sim
