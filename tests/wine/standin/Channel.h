#pragma once

// How a test drives the stand-in control and reads what it did.
//
// Commands: a test writes one line into the named pipe \\.\pipe\orvanekf-standin-PID (PID: the
// process that loaded the stand-in), "N VERB ARGS", N being the control's number in the order
// the process made them, from 1:
//   N click URL [TARGET]   the agent clicks a link (TARGET _blank or a window name: a new window)
//   N frame-click URL      the agent clicks a link inside a frame of the page
//   N open URL click|script [WIDTH HEIGHT]  the page calls window.open, from a click or from a
//                          script alone, naming the window's size in pixels where given: the
//                          new window's control is told it (WindowSetWidth, WindowSetHeight)
//   N script URL           the page's script sets location
//   N close                the page calls window.close()
//   N fail CODE            the next load of the control fails with CODE (an HTTP status, or an
//                          INET_E_* value in 0x form) before any request goes out
// The pipe's reader runs on a thread of its own and hands each command to its control's window,
// so the control acts on it on its own thread, as the real control acts on the page's input.
//
// The journal: when ORVANEKF_STANDIN_JOURNAL names a file, every control appends one line to
// it, UTF-8, for each thing it did: "N created", "N navigate URL", the events it fired with
// their arguments and the answers it got, "N loaded URL title=TITLE".

#include <string>
#include <windows.h>

namespace standin {

// The window message that carries a command to a control: lParam is a std::wstring* that the
// receiver deletes.
inline constexpr UINT kCommandMessage = WM_APP + 0x51;

// Registers a control's window under its number (once per control) and starts the pipe's
// reader at the first; returns the number.
int registerControl(HWND window);
void unregisterControl(int number);

void journal(int number, const std::wstring& line);

} // namespace standin
