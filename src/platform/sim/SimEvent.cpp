/*
 * Writes recorded events as text and compares those that hold raw system structs. The stream
 * operator visits the variant and calls the describe overload of the record it holds; describe
 * opens a Fields, which writes the record's name and passes each value to the print overload for
 * its type. Control characters are escaped, so an event stays on one line. The names of kinds come
 * from a table built out of the variant's own list, so the two cannot fall out of step. Equality
 * looks at whole structs, while the text shows chosen fields, so two events can print alike and
 * still differ.
 */
#include "SimEvent.h"

#include <array>
#include <cstring>
#include <iomanip>

namespace platform::sim {

namespace {

// Bytes of a record's character field, or of a buffer, up to `size` bytes: printable ASCII as it
// is and everything else as \xNN, since the bytes are in the client's ANSI code page.
struct Bytes {
    // Borrowed, not copied: the record must outlive the statement that prints it.
    const void* data;
    std::size_t size;
};

// A record's NUL-terminated character field.
template <std::size_t N>
Bytes fieldText(const char (&field)[N]) {
    // The bound matters for a field filled to its last byte, which has no NUL: a char[4] holding
    // "abcd" gives 4, one holding "ab" gives 2.
    return {field, strnlen(field, N)};
}

// Quotes and backslashes get a backslash and control characters become \xNN, so a line feed prints
// as \x0a. UTF-8 text beyond ASCII passes through as it is.
void print(std::ostream& out, const std::string& utf8) {
    out << '"';
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            // The cast is needed where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there, pass as less than 0x20 and be escaped.
            out << '\\' << c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The width holds for one number only, but hex stays set on the stream, so dec has to
            // follow or later numbers would come out in hex.
            out << "\\x" << std::hex << std::setw(2) << std::setfill('0')
                << static_cast<int>(static_cast<unsigned char>(c)) << std::dec;
        } else {
            out << c;
        }
    }
    out << '"';
}

void print(std::ostream& out, const CallText& text) {
    // An absent text prints as null without quotes, which keeps it apart from an empty one, "",
    // and from the word "null" in quotes.
    if (text) {
        print(out, *text);
    } else {
        out << "null";
    }
}

void print(std::ostream& out, Bytes bytes) {
    out << '"';
    const auto* p = static_cast<const unsigned char*>(bytes.data);
    for (std::size_t i = 0; i < bytes.size; ++i) {
        // Unlike in the UTF-8 overload, quotes, backslashes and bytes from 0x7F up are written in
        // hex too: byte 0xE4 becomes \xe4, whatever character the code page gives it.
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\') {
            out << static_cast<char>(p[i]);
        } else {
            out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(p[i])
                << std::dec;
        }
    }
    out << '"';
}

// The constraint leaves enums and pointers without a match, so a record's field of such a type has
// to be converted in its describe.
template <typename Number>
requires std::is_arithmetic_v<Number>
void print(std::ostream& out, Number n) {
    // The plus promotes a character-sized number to int, so 65 prints as 65 and not as the letter
    // A; a bool prints as 0 or 1.
    out << +n;
}

// Prints Name{field=value, ...}; the closing brace goes out when the statement ends.
class Fields {
public:
    // Meant to be used as a temporary: the name and opening brace go out here, each call adds a
    // field, and the destructor closes. A record without fields gives Name{}.
    Fields(std::ostream& out, std::string_view name) : m_out(out) { m_out << name << '{'; }
    ~Fields() { m_out << '}'; }
    // A copy would write a second closing brace when it is destroyed.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // The print overloads must stay above this class. For numbers and standard strings, the call
    // in this template finds only functions declared before it, so an overload added further down
    // would not be seen.
    template <typename Value>
    Fields& operator()(std::string_view field, const Value& value) {
        // The separator goes before each field but the first, so none is left over ahead of the
        // closing brace.
        m_out << (m_first ? "" : ", ") << field << '=';
        print(m_out, value);
        m_first = false;
        return *this;
    }

private:
    std::ostream& m_out;
    bool m_first = true;
};

// A handle the system hands out as a small negative number (the current process) reads better
// signed.
std::intptr_t signedHandle(toolkit::HANDLE handle) {
    return static_cast<std::intptr_t>(handle);
}

// From here on there is one overload for each kind of record. Fields print in the order of the
// calls, under names spelled out as text, so renaming a member does not change the output.
void describe(std::ostream& out, const WindowCreated& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("caption", e.caption);
}
void describe(std::ostream& out, const WindowDestroyed& e) {
    Fields(out, e.kName)("hWnd", e.hWnd);
}
void describe(std::ostream& out, const WindowShown& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("caption", e.caption);
}
void describe(std::ostream& out, const WindowHidden& e) {
    Fields(out, e.kName)("hWnd", e.hWnd);
}
void describe(std::ostream& out, const WindowMoved& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("x", e.x)("y", e.y);
}
void describe(std::ostream& out, const CaptionSet& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("caption", e.caption);
}
void describe(std::ostream& out, const WindowStateChanged& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("state", e.state);
}
void describe(std::ostream& out, const BroughtToFront& e) {
    Fields(out, e.kName)("hWnd", e.hWnd);
}
void describe(std::ostream& out, const PopupOpened& e) {
    Fields(out, e.kName)("owner", e.owner);
}
void describe(std::ostream& out, const CloseBoxClicked& e) {
    Fields(out, e.kName)("hWnd", e.hWnd);
}
void describe(std::ostream& out, const TaskbarRecreated& e) {
    Fields(out, e.kName);
}
void describe(std::ostream& out, const End& e) {
    Fields(out, e.kName);
}
void describe(std::ostream& out, const AfterEnd& e) {
    Fields(out, e.kName)("what", e.what);
}
void describe(std::ostream& out, const Navigate& e) {
    Fields(out, e.kName)("owner", e.owner)("url", e.url);
}
void describe(std::ostream& out, const ShowHtml& e) {
    Fields(out, e.kName)("owner", e.owner)("html", e.html);
}
void describe(std::ostream& out, const Execute& e) {
    Fields(out, e.kName)("url", e.url);
}
void describe(std::ostream& out, const GetChunk& e) {
    Fields(out, e.kName)("maxBytes", e.maxBytes);
}
void describe(std::ostream& out, const LoadPicture& e) {
    Fields(out, e.kName)("path", e.path);
}
void describe(std::ostream& out, const InitCommonControls& e) {
    Fields(out, e.kName);
}
void describe(std::ostream& out, const SetWindowPos& e) {
    // The cast shows the special window handles as the small negative numbers they are defined as:
    // HWND_TOPMOST prints as -1 and not as a huge positive number.
    Fields(out, e.kName)("hWnd", e.hWnd)("insertAfter", static_cast<std::int32_t>(e.insertAfter))(
        "x", e.x)("y", e.y)("cx", e.cx)("cy", e.cy)("flags", e.flags);
}
void describe(std::ostream& out, const GetWindowLongA& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("index", e.index);
}
void describe(std::ostream& out, const SetWindowLongA& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("index", e.index)("value", e.value);
}
void describe(std::ostream& out, const SetForegroundWindow& e) {
    Fields(out, e.kName)("hWnd", e.hWnd);
}
void describe(std::ostream& out, const RegisterWindowMessageA& e) {
    Fields(out, e.kName)("name", e.name);
}
void describe(std::ostream& out, const Shell_NotifyIconA& e) {
    // The tip is a fixed array of ANSI bytes, so it goes through fieldText: it ends at its NUL,
    // and bytes beyond ASCII show as \xNN.
    const toolkit::NOTIFYICONDATAA_V1& d = e.data;
    Fields(out, e.kName)("message", e.message)("cbSize", d.cbSize)("hWnd", d.hWnd)("uID", d.uID)(
        "uFlags", d.uFlags)("uCallbackMessage",
                            d.uCallbackMessage)("hIcon", d.hIcon)("szTip", fieldText(d.szTip));
}
void describe(std::ostream& out, const GetPrivateProfileStringA& e) {
    Fields(out, e.kName)("section", e.section)("key", e.key)("defaultValue", e.defaultValue)(
        "size", e.size)("fileName", e.fileName);
}
void describe(std::ostream& out, const WritePrivateProfileStringA& e) {
    Fields(out, e.kName)("section", e.section)("key", e.key)("value", e.value)("fileName",
                                                                               e.fileName);
}
void describe(std::ostream& out, const RegOpenKeyExA& e) {
    Fields(out, e.kName)("root", e.root)("subKey", e.subKey)("access", e.access);
}
void describe(std::ostream& out, const RegQueryValueExA& e) {
    Fields(out, e.kName)("key", e.key)("valueName", e.valueName)("size", e.size);
}
void describe(std::ostream& out, const RegCloseKey& e) {
    Fields(out, e.kName)("key", e.key);
}
void describe(std::ostream& out, const sndPlaySoundA& e) {
    Fields(out, e.kName)("path", e.path)("flags", e.flags);
}
void describe(std::ostream& out, const GetVersionExA& e) {
    const toolkit::OSVERSIONINFOA& i = e.info;
    Fields(out, e.kName)("dwOSVersionInfoSize", i.dwOSVersionInfoSize)(
        "dwMajorVersion", i.dwMajorVersion)("dwMinorVersion", i.dwMinorVersion)("dwBuildNumber",
                                                                                i.dwBuildNumber)(
        "dwPlatformId", i.dwPlatformId)("szCSDVersion", fieldText(i.szCSDVersion));
}
void describe(std::ostream& out, const GetComputerNameA& e) {
    // The buffer is printed to its full size and not up to a NUL, so bytes after the name show as
    // well: "PC" followed by two zero bytes prints as "PC\x00\x00".
    Fields(out, e.kName)("size", e.size)("buffer", Bytes{e.buffer.data(), e.buffer.size()});
}
void describe(std::ostream& out, const GetCurrentProcess& e) {
    Fields(out, e.kName);
}
void describe(std::ostream& out, const OpenProcessToken& e) {
    Fields(out, e.kName)("process", signedHandle(e.process))("access", e.access);
}
void describe(std::ostream& out, const LookupPrivilegeValueA& e) {
    Fields(out, e.kName)("systemName", e.systemName)("name", e.name);
}
void describe(std::ostream& out, const AdjustTokenPrivileges& e) {
    const toolkit::TOKEN_PRIVILEGES2& s = e.newState;
    // Only the first privilege is printed, and of its Luid only the low part; PrivilegeCount tells
    // whether more are in use. Equality still compares the whole struct.
    Fields(out, e.kName)("token", signedHandle(e.token))("disableAll", e.disableAll)(
        "PrivilegeCount", s.PrivilegeCount)("Luid0", s.Privileges[0].Luid.LowPart)(
        "Attributes0", s.Privileges[0].Attributes)("bufferLength", e.bufferLength)("returnLength",
                                                                                   e.returnLength);
}
void describe(std::ostream& out, const ExitWindowsEx& e) {
    Fields(out, e.kName)("flags", e.flags)("reason", e.reason);
}
void describe(std::ostream& out, const OutputDebugStringA& e) {
    Fields(out, e.kName)("text", e.text);
}
void describe(std::ostream& out, const LogEvent& e) {
    Fields(out, e.kName)("text", e.text);
}
void describe(std::ostream& out, const TrayIconDescribed& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("uID", e.uID)("text", e.text);
}
void describe(std::ostream& out, const GetLocalTime& e) {
    Fields(out, e.kName);
}

void describe(std::ostream& out, const Shell_NotifyIconA_V2& e) {
    const toolkit::NOTIFYICONDATAA_V2& d = e.data;
    // A named object here, unlike in the other overloads, so that a field can be added after the
    // test below; the closing brace goes out when the function returns.
    Fields fields(out, e.kName);
    fields("message", e.message)("cbSize", d.cbSize)("hWnd", d.hWnd)("uID", d.uID)(
        "uFlags", d.uFlags)("uCallbackMessage", d.uCallbackMessage)("hIcon", d.hIcon)(
        "uTimeout", d.uTimeout)("szInfoTitle", fieldText(d.szInfoTitle))(
        "szInfo", fieldText(d.szInfo))("dwInfoFlags", d.dwInfoFlags);
    // The kind is printed only when the record has one, so its absence shows as a missing field
    // and not as null.
    if (e.kind) {
        // Indexed by the number of the kind, 0 for NoTray up to 2 for Visitor, so the order must
        // follow the enumeration. A kind past the end makes at() throw.
        static constexpr std::array<std::string_view, 3> kKinds = {"NoTray", "Duty", "Visitor"};
        // The name is made a std::string first because no print overload takes a string_view.
        fields("kind", CallText(std::string(kKinds.at(static_cast<std::size_t>(*e.kind)))));
    }
}
void describe(std::ostream& out, const FlashWindowEx& e) {
    const toolkit::FLASHWINFO& i = e.info;
    Fields(out, e.kName)("cbSize", i.cbSize)("hwnd", i.hwnd)("dwFlags", i.dwFlags)(
        "uCount", i.uCount)("dwTimeout", i.dwTimeout);
}
void describe(std::ostream& out, const SendMessageTimeoutA& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("msg", e.msg)("wParam", e.wParam)("lParam", e.lParam)(
        "flags", e.flags)("timeoutMs", e.timeoutMs);
}
void describe(std::ostream& out, const BalloonClicked& e) {
    Fields(out, e.kName)("hWnd", e.hWnd)("uID", e.uID);
}

// The type_identity argument carries the variant's type alone, so the list of kinds is deduced
// without making an event. The pack expands in the variant's order: entry 0 is the name of its
// first alternative.
template <typename... Kinds>
constexpr auto namesOf(std::type_identity<std::variant<Kinds...>>) {
    return std::array<std::string_view, sizeof...(Kinds)>{Kinds::kName...};
}

// Built at compile time; a kind added to Event gets its entry here by itself, provided it has a
// kName.
constexpr auto kNames = namesOf(std::type_identity<Event>{});

// The records hold no padding, so comparing their bytes compares every field.
template <typename Record>
bool sameBytes(const Record& a, const Record& b) {
    // A member that brings padding with it would break this, since two records with equal fields
    // could then differ in the unused bytes. Character fields count in full, so bytes after a NUL
    // make a difference that the printed text does not show.
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

} // namespace

bool Shell_NotifyIconA::operator==(const Shell_NotifyIconA& other) const {
    return message == other.message && sameBytes(data, other.data);
}

// The kind is compared on its own because it lies outside the system's struct; a record with a
// kind never equals one without.
bool Shell_NotifyIconA_V2::operator==(const Shell_NotifyIconA_V2& other) const {
    return message == other.message && sameBytes(data, other.data) && kind == other.kind;
}

bool FlashWindowEx::operator==(const FlashWindowEx& other) const {
    return sameBytes(info, other.info);
}

bool GetVersionExA::operator==(const GetVersionExA& other) const {
    return sameBytes(info, other.info);
}

// The plain members are compared one by one, and only the nested struct by its bytes, so padding
// between the members of the record itself does not matter.
bool AdjustTokenPrivileges::operator==(const AdjustTokenPrivileges& other) const {
    return token == other.token && disableAll == other.disableAll &&
           sameBytes(newState, other.newState) && bufferLength == other.bufferLength &&
           returnLength == other.returnLength;
}

std::string_view Kind::name() const {
    // The index is a position in the variant's list; at() throws for one outside it, where plain
    // indexing would read past the table.
    return kNames.at(m_index);
}

std::ostream& operator<<(std::ostream& out, Kind kind) {
    return out << kind.name();
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
    // The lambda is compiled for every alternative, so a kind added to Event without a describe
    // overload stops the build here and does not go unprinted.
    std::visit([&](const auto& e) { describe(out, e); }, event);
    return out;
}

} // namespace platform::sim
