#pragma once

// The tray icon record as the client holds it: the six numbers of the system's record and the
// tip as a text of exactly 64 characters (the caption, one NUL, spaces). For each call to the
// shell it becomes the 88-byte ANSI record, and afterwards it is read back from it.

#include "toolkit/Records.h"
#include "toolkit/Types.h"

#include <string>

namespace toolkit {
class Form;
}

namespace common {

inline constexpr toolkit::UINT kTrayIconId = 1;

struct TrayRecord {
    toolkit::DWORD cbSize = 0;
    toolkit::HWND hWnd = 0;
    toolkit::UINT uID = 0;
    toolkit::UINT uFlags = 0;
    toolkit::UINT uCallbackMessage = 0;
    toolkit::HICON hIcon = 0;
    std::string szTip; // 64 characters
};

// Fills every field, reading the login window's handle and current caption and the icon at the
// time of the call.
void FillTrayRecord(TrayRecord& record, toolkit::Form& loginWindow, toolkit::HICON icon);

// The tip text for a caption: its first 63 characters, one NUL, spaces up to 64 characters.
std::string tipText(const std::string& caption);
// True when the text goes into the tip field whole: no cut of its characters, and its form in
// the ANSI code page with the NUL within the 64 bytes.
bool tipFits(const std::string& text);

toolkit::NOTIFYICONDATAA_V1 toAnsiForm(const TrayRecord& record);
void fromAnsiForm(TrayRecord& record, const toolkit::NOTIFYICONDATAA_V1& form);

} // namespace common
