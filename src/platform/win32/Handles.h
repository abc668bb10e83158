#pragma once

// Owners for the system's handles (registry keys among them) and COM interfaces: each closes or
// releases what it holds exactly once, when it goes away or is given something else.

#include "WinApi.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <wininet.h>

namespace platform::win32 {

template <typename Handle, auto Close>
struct HandleCloser {
    void operator()(Handle handle) const {
        if (handle) {
            Close(handle);
        }
    }
};

template <typename Handle, auto Close>
using UniqueHandleOf = std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<Handle, Close>>;

using UniqueHandle = UniqueHandleOf<HANDLE, &CloseHandle>;
using UniqueIcon = UniqueHandleOf<HICON, &DestroyIcon>;
using UniqueMenu = UniqueHandleOf<HMENU, &DestroyMenu>;
using UniqueWindow = UniqueHandleOf<HWND, &DestroyWindow>;
using UniqueInternet = UniqueHandleOf<HINTERNET, &InternetCloseHandle>;
using UniqueRegistryKey = UniqueHandleOf<HKEY, &RegCloseKey>;

// A counted reference to a COM interface.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) {
        if (m_ptr) {
            m_ptr->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    // Takes over a reference that the caller already holds (a new object's first one).
    static ComPtr adopt(Interface* ptr) {
        ComPtr result;
        result.m_ptr = ptr;
        return result;
    }

    Interface* get() const { return m_ptr; }
    Interface* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // For the out parameter of a call that hands over a new reference.
    Interface** put() {
        reset();
        return &m_ptr;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    template <typename Other>
    ComPtr<Other> query(REFIID iid) const {
        ComPtr<Other> other;
        if (m_ptr) {
            m_ptr->QueryInterface(iid, other.putVoid());
        }
        return other;
    }

    void reset() {
        if (m_ptr) {
            std::exchange(m_ptr, nullptr)->Release();
        }
    }

private:
    Interface* m_ptr = nullptr;
};

} // namespace platform::win32
