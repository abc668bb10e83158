#pragma once

// How the stand-in control gets a page: a real request through WinINet in the process that
// loaded it, so the cookies a page sets land in the store that the rest of the process (the
// client's poll) uses, and redirects are followed as WinINet follows them. A page of the
// client's own, a file on disk, is read from the file.
//
// fetchPage blocks: the control calls it on a worker thread of its own.

#include <string>
#include <windows.h>

namespace standin {

struct FetchedPage {
    // 0 when the page came; else the code the real control reports in NavigateError: an HTTP
    // status of 400 or more, or one of the INET_E_* failures.
    long failure = 0;
    std::wstring finalUrl; // the address after redirects
    std::wstring title;    // the page's <title>, "" when it has none
};

FetchedPage fetchPage(const std::wstring& url);

// The text between the first <title> and </title> of an HTML page (UTF-8), entities left as
// they are, blanks at either end removed.
std::wstring titleOf(const std::string& html);

// The INET_E_* code that the real control reports for a WinINet failure.
long navigateErrorFor(DWORD winInetError);

} // namespace standin
