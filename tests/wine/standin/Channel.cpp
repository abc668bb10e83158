/*
 * Listens on a named pipe for lines of text, posts them to the windows registered under their
 * leading numbers, and appends numbered lines to a journal file. Registering the first window
 * starts the reader thread, which gathers what a client sent, splits it into lines and passes them
 * to deliver. One lock guards the map that the reader shares with the registering threads; the
 * journal has a lock of its own, because the reader writes there too.
 */
#include "Channel.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <string>

namespace standin {

namespace {

std::mutex g_lock;
std::map<int, HWND> g_controls;
int g_lastNumber = 0;

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                        nullptr, nullptr);
    return bytes;
}

void deliver(const std::wstring& line) {
    // Text without a leading number parses as 0, which registerControl never hands out, so such a
    // line ends up in the journal as an unknown command.
    const int number = static_cast<int>(std::wcstol(line.c_str(), nullptr, 10));
    HWND window = nullptr;
    {
        // The lock covers only the lookup; posting and journalling happen after it is released.
        const std::lock_guard<std::mutex> hold(g_lock);
        const auto found = g_controls.find(number);
        window = found == g_controls.end() ? nullptr : found->second;
    }
    const auto space = line.find(L' ');
    if (!window || space == std::wstring::npos) {
        journal(number, L"unknown-command " + line);
        return;
    }
    // For "2 close" the window gets "close". The string belongs to the receiver once the post
    // succeeds, and is freed here when it fails.
    auto* command = new std::wstring(line.substr(space + 1));
    if (!PostMessageW(window, kCommandMessage, 0, reinterpret_cast<LPARAM>(command))) {
        delete command;
    }
}

DWORD WINAPI readPipe(void*) {
    const std::wstring name =
        L"\\\\.\\pipe\\orvanekf-standin-" + std::to_wstring(GetCurrentProcessId());
    for (;;) {
        HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 4096,
                                       0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            return 1;
        }
        // A client may connect between the creation of the pipe and this call; that shows as
        // ERROR_PIPE_CONNECTED and counts as a connection.
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            std::string bytes;
            char chunk[1024];
            DWORD read = 0;
            while (ReadFile(pipe, chunk, sizeof chunk, &read, nullptr) && read > 0) {
                bytes.append(chunk, read);
            }
            std::size_t start = 0;
            // Lines are cut only after the client has closed its end, so one split across two
            // reads is whole here. "1 close\r\n2 close" gives two commands: the last needs no
            // newline.
            while (start < bytes.size()) {
                auto end = bytes.find('\n', start);
                if (end == std::string::npos) {
                    end = bytes.size();
                }
                std::string one = bytes.substr(start, end - start);
                if (!one.empty() && one.back() == '\r') {
                    one.pop_back();
                }
                if (!one.empty()) {
                    const int n = MultiByteToWideChar(CP_UTF8, 0, one.data(),
                                                      static_cast<int>(one.size()), nullptr, 0);
                    std::wstring line(static_cast<std::size_t>(n), L'\0');
                    MultiByteToWideChar(CP_UTF8, 0, one.data(), static_cast<int>(one.size()),
                                        line.data(), n);
                    deliver(line);
                }
                start = end + 1;
            }
        }
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
    }
}

} // namespace

int registerControl(HWND window) {
    const std::lock_guard<std::mutex> hold(g_lock);
    // Numbers only grow and are not given back by unregisterControl, so this holds just once and a
    // single reader is started.
    if (g_lastNumber == 0) {
        CloseHandle(CreateThread(nullptr, 0, readPipe, nullptr, 0, nullptr));
    }
    g_controls[++g_lastNumber] = window;
    return g_lastNumber;
}

void unregisterControl(int number) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_controls.erase(number);
}

void journal(int number, const std::wstring& line) {
    static std::mutex writing;
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ORVANEKF_STANDIN_JOURNAL", path, MAX_PATH) == 0) {
        return;
    }
    const std::string bytes = std::to_string(number) + " " + utf8(line) + "\n";
    const std::lock_guard<std::mutex> hold(writing);
    // Append access alone makes the system write at the end of the file, whatever other handles
    // have added.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace standin
