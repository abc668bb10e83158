#include "ProcedureBridge.h"

#include "toolkit/Error.h"

#include <array>
#include <unordered_set>
#include <utility>

namespace platform::win32::ProcedureBridge {

namespace {

std::array<toolkit::WNDPROC, kTrampolines> g_targets{};
// Values that came out of the system's slot: the client may put them back, and they must go
// back unchanged.
std::unordered_set<LONG_PTR> g_systemValues;

template <std::size_t Index>
LRESULT CALLBACK trampoline(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return g_targets[Index](toolkitWindow(hWnd), msg, wParam, lParam);
    } catch (...) {
        // An exception cannot travel through the system's frames that called this procedure;
        // the message counts as handled.
        return 0;
    }
}

template <std::size_t... Index>
constexpr std::array<WNDPROC, sizeof...(Index)> makeTrampolines(std::index_sequence<Index...>) {
    return {&trampoline<Index>...};
}

constexpr std::array<WNDPROC, kTrampolines> kTrampolineProcs =
    makeTrampolines(std::make_index_sequence<kTrampolines>{});

LONG_PTR asValue(WNDPROC proc) {
    return reinterpret_cast<LONG_PTR>(proc);
}

toolkit::WNDPROC asClientProc(toolkit::LONG_PTR value) {
    return reinterpret_cast<toolkit::WNDPROC>(value);
}

// The trampoline that calls this client procedure, or -1 when it has none yet.
int slotOf(toolkit::LONG_PTR clientValue) {
    for (std::size_t i = 0; i < kTrampolines; ++i) {
        if (g_targets[i] && reinterpret_cast<toolkit::LONG_PTR>(g_targets[i]) == clientValue) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

LONG_PTR toSystem(toolkit::LONG_PTR clientValue) {
    if (clientValue == 0 || g_systemValues.contains(static_cast<LONG_PTR>(clientValue))) {
        return static_cast<LONG_PTR>(clientValue);
    }
    int slot = slotOf(clientValue);
    if (slot < 0) {
        for (std::size_t i = 0; i < kTrampolines && slot < 0; ++i) {
            if (!g_targets[i]) {
                g_targets[i] = asClientProc(clientValue);
                slot = static_cast<int>(i);
            }
        }
    }
    if (slot < 0) {
        throw toolkit::Error("no trampoline is left for another window procedure");
    }
    return asValue(kTrampolineProcs[static_cast<std::size_t>(slot)]);
}

toolkit::LONG_PTR toClient(LONG_PTR systemValue) {
    for (std::size_t i = 0; i < kTrampolines; ++i) {
        if (g_targets[i] && asValue(kTrampolineProcs[i]) == systemValue) {
            return reinterpret_cast<toolkit::LONG_PTR>(g_targets[i]);
        }
    }
    if (systemValue != 0) {
        g_systemValues.insert(systemValue);
    }
    return static_cast<toolkit::LONG_PTR>(systemValue);
}

WNDPROC callable(toolkit::LONG_PTR clientValue) {
    const int slot = slotOf(clientValue);
    if (slot >= 0) {
        return kTrampolineProcs[static_cast<std::size_t>(slot)];
    }
    return reinterpret_cast<WNDPROC>(clientValue);
}

} // namespace platform::win32::ProcedureBridge
