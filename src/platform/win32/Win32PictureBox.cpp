/*
 * Loads a picture file into an OLE picture object: the whole file goes into global memory, a
 * stream is laid over that memory, and the system's loader reads the picture from the stream. A
 * failing step throws toolkit::Error with the path. m_picture is assigned last, so a failed load
 * keeps the picture held before.
 */
#include "Win32PictureBox.h"

#include "WideText.h"
#include "toolkit/Error.h"

#include <objidl.h>

namespace platform::win32 {

namespace {

UniqueHandle openForReading(const std::string& path) {
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null; turned into null,
    // it is caught by the caller's test for an empty handle.
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

struct FileInMemory {
    HGLOBAL memory;
    LONG size;
};

// The whole file in movable global memory, as the stream over it needs.
FileInMemory readFile(const std::string& path) {
    const UniqueHandle file = openForReading(path);
    if (!file) {
        throw toolkit::Error("File not found: " + path);
    }
    LARGE_INTEGER size{};
    // Sizes from 1 byte to 67,108,864 (64 MiB) pass, so the casts to DWORD and LONG below lose
    // nothing; an empty file is refused.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > 64 * 1024 * 1024) {
        throw toolkit::Error("Invalid picture: " + path);
    }
    const auto bytes = static_cast<DWORD>(size.QuadPart);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        throw toolkit::Error("Out of memory: " + path);
    }
    void* data = GlobalLock(memory);
    DWORD read = 0;
    // A read that stops short is a failure too, as the tail of the block would hold undefined
    // bytes.
    const bool ok = data && ReadFile(file.get(), data, bytes, &read, nullptr) && read == bytes;
    GlobalUnlock(memory);
    if (!ok) {
        GlobalFree(memory);
        throw toolkit::Error("File not readable: " + path);
    }
    return {memory, static_cast<LONG>(bytes)};
}

} // namespace

void Win32PictureBox::loadPicture(const std::string& path) {
    const FileInMemory file = readFile(path);
    ComPtr<IStream> stream;
    // The stream frees the memory when it goes.
    if (FAILED(CreateStreamOnHGlobal(file.memory, TRUE, stream.put()))) {
        GlobalFree(file.memory);
        throw toolkit::Error("Out of memory: " + path);
    }
    ComPtr<IPicture> picture;
    if (FAILED(OleLoadPicture(stream.get(), file.size, FALSE, IID_IPicture, picture.putVoid())) ||
        !picture) {
        throw toolkit::Error("Invalid picture: " + path);
    }
    m_picture = picture;
}

} // namespace platform::win32
