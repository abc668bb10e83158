/*
 * Turns an address into a title, a final address and a failure code. fetchPage sends disk paths to
 * readFile, answers about:blank without a request, and gets the rest through one WinINet session
 * shared by the process. Both ways of reading pass the raw bytes to titleOf, while requests that
 * never open go through navigateErrorFor. Nothing is thrown for a failed load: callers look at the
 * failure field, where 0 means the page came.
 */
#include "PageFetch.h"

#include <algorithm>
#include <cctype>
#include <wininet.h>

namespace standin {

namespace {

// The failures of the control's own download code, as its NavigateError reports them.
constexpr long kCannotConnect = static_cast<long>(0x800C0004);      // INET_E_CANNOT_CONNECT
constexpr long kResourceNotFound = static_cast<long>(0x800C0005);   // INET_E_RESOURCE_NOT_FOUND
constexpr long kDownloadFailure = static_cast<long>(0x800C0008);    // INET_E_DOWNLOAD_FAILURE
constexpr long kConnectionTimeout = static_cast<long>(0x800C000B);  // INET_E_CONNECTION_TIMEOUT
constexpr long kInvalidCertificate = static_cast<long>(0x800C0019); // INET_E_INVALID_CERTIFICATE

// A page larger than this is cut: the stand-in only wants its title.
constexpr DWORD kMostBytes = 1 << 20;

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

// Accepts a drive path such as C:\a.htm or C:/a.htm, or a lower-case file: prefix. The size test
// comes first because the third character is read.
bool isFile(const std::wstring& url) {
    return (url.size() > 2 && url[1] == L':' && (url[2] == L'\\' || url[2] == L'/')) ||
           url.rfind(L"file:", 0) == 0;
}

FetchedPage readFile(const std::wstring& url) {
    std::wstring path = url;
    if (path.rfind(L"file:///", 0) == 0) {
        path = path.substr(8);
    } else if (path.rfind(L"file:", 0) == 0) {
        path = path.substr(5);
    }
    FetchedPage page;
    page.finalUrl = url;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        page.failure = kResourceNotFound;
        return page;
    }
    std::string bytes(kMostBytes, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), kMostBytes, &read, nullptr);
    CloseHandle(file);
    // Drops the unused zeros, so that the title search sees only what was read.
    bytes.resize(read);
    page.title = titleOf(bytes);
    return page;
}

// The static is initialised by the first caller, and fetches on other threads wait for that.
HINTERNET session() {
    // One session for the process, as the control keeps one: its cookies are the process's.
    static HINTERNET handle =
        InternetOpenW(L"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; Orvanekf stand-in)",
                      INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    return handle;
}

} // namespace

long navigateErrorFor(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
        return kCannotConnect;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return kResourceNotFound;
    case ERROR_INTERNET_TIMEOUT:
        return kConnectionTimeout;
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
        return kInvalidCertificate;
    default:
        return kDownloadFailure;
    }
}

std::wstring titleOf(const std::string& html) {
    std::string lower = html;
    // Lowering goes byte by byte and keeps the length, so positions found in the copy also fit the
    // original. The unsigned char parameter keeps UTF-8 bytes above 127 from reaching tolower as
    // negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The tag is matched without its closing bracket, so that one with attributes is found too.
    const auto open = lower.find("<title");
    if (open == std::string::npos) {
        return {};
    }
    const auto start = lower.find('>', open);
    const auto end = lower.find("</title", start == std::string::npos ? open : start);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    // In "<title>Hi</title>" start is 6 and end is 9, so 2 characters are taken from position 7:
    // "Hi".
    std::string text = html.substr(start + 1, end - start - 1);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::wstring() : wide(text.substr(first, last - first + 1));
}

FetchedPage fetchPage(const std::wstring& url) {
    if (isFile(url)) {
        return readFile(url);
    }
    FetchedPage page;
    page.finalUrl = url;
    if (url == L"about:blank") {
        return page;
    }
    HINTERNET request = InternetOpenUrlW(
        session(), url.c_str(), nullptr, 0,
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI, 0);
    if (!request) {
        page.failure = navigateErrorFor(GetLastError());
        return page;
    }
    // Stays 0 when the query yields no status, and the test for 400 below then reports no failure.
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                   nullptr);
    wchar_t finalUrl[INTERNET_MAX_URL_LENGTH] = {};
    DWORD urlSize = sizeof finalUrl;
    if (InternetQueryOptionW(request, INTERNET_OPTION_URL, finalUrl, &urlSize)) {
        page.finalUrl = finalUrl;
    }
    std::string body;
    char chunk[8192];
    DWORD read = 0;
    // The limit is checked before a read, not within it, so the body can pass it by less than one
    // chunk.
    while (body.size() < kMostBytes && InternetReadFile(request, chunk, sizeof chunk, &read) &&
           read > 0) {
        body.append(chunk, read);
    }
    InternetCloseHandle(request);
    if (status >= 400) {
        page.failure = static_cast<long>(status);
    }
    page.title = titleOf(body);
    return page;
}

} // namespace standin
