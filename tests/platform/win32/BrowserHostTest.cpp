// How the platform hosts the system's WebBrowser control: the document mode it asks for, and
// what its site object answers as the host's user-interface handler and command target.

#include "Win32Fixture.h"
#include "platform/win32/BrowserEmulation.h"
#include "platform/win32/BrowserSite.h"
#include "platform/win32/Handles.h"

#include <optional>
#include <vector>

namespace platform::win32::test {
namespace {

// A value under the emulation key, as the registry holds it.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    // Type and bytes must both agree, so the text "11001" and the number 11001 count as different
    // values.
    bool operator==(const RegistryValue&) const = default;
};

RegistryValue dwordValue(DWORD number) {
    // The number is taken as it lies in memory, low byte first: 11001 is 0x2AF9 and gives F9 2A 00
    // 00.
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    return {REG_DWORD, {bytes, bytes + sizeof number}};
}

RegistryValue textValue(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The closing null belongs to a stored REG_SZ, hence the one added: "11001" takes 6 characters
    // of 2 bytes, 12 in all.
    return {REG_SZ, {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)}};
}

// Opens the key, or creates it where the user's registry has none yet, so the tests do not depend
// on an earlier program having made it. The set right covers deleting a value as well as writing
// one.
UniqueRegistryKey emulationKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return UniqueRegistryKey(key);
}

std::optional<RegistryValue> readValue(const std::wstring& name) {
    const UniqueRegistryKey key = emulationKey();
    RegistryValue value;
    DWORD size = 0;
    // Asked without a buffer, the registry gives the type and the size alone. A failure here, as
    // for an absent name, becomes nullopt.
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
    // The second call reports the size it really filled in, and the data is cut to that so that
    // the comparison sees no bytes beyond it.
    value.data.resize(size);
    return value;
}

void writeValue(const std::wstring& name, const std::optional<RegistryValue>& value) {
    const UniqueRegistryKey key = emulationKey();
    // An empty optional stands for "no such value", so whatever readValue returned can be handed
    // back here to restore the earlier state. The result of the deletion is not looked at, since
    // the value may be absent already.
    if (!value) {
        RegDeleteValueW(key.get(), name.c_str());
        return;
    }
    ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, value->type, value->data.data(),
                             static_cast<DWORD>(value->data.size())),
              ERROR_SUCCESS);
}

// A value name of the test's own, removed again when the test ends.
class EmulationValue {
public:
    // The process id keeps two test runs at the same time from sharing a value, and the name is
    // not that of the running executable.
    EmulationValue()
        : m_name(L"orvanekf-test-" + std::to_wstring(GetCurrentProcessId()) + L".exe") {}
    ~EmulationValue() { writeValue(m_name, std::nullopt); }
    EmulationValue(const EmulationValue&) = delete;
    EmulationValue& operator=(const EmulationValue&) = delete;

    const std::wstring& name() const { return m_name; }

private:
    std::wstring m_name;
};

// The engine's host command group, written out here as the interface documents it, so that a
// wrong number in the platform shows.
constexpr GUID kHostCommandGroup = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// Both constructor arguments are null: these tests only question the site through its interfaces.
ComPtr<BrowserSite> newSite() {
    return ComPtr<BrowserSite>::adopt(new BrowserSite(nullptr, nullptr));
}

using BrowserHostTest = Win32Fixture;

TEST_F(BrowserHostTest, TheModernModeIsWrittenOnlyWhereTheProgramHasNoValueYet) {
    struct Case {
        const char* what;
        std::optional<RegistryValue> before;
        bool written;
        RegistryValue after;
    };
    // Only the absent value leads to a write. Zero and a value of the wrong type are included
    // because they too count as present, and a check for a usable number instead of mere presence
    // would overwrite them.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, true, dwordValue(11001)},
        {"another mode", dwordValue(10001), false, dwordValue(10001)},
        {"the same mode", dwordValue(11001), false, dwordValue(11001)},
        {"no mode at all", dwordValue(0), false, dwordValue(0)},
        {"a value of another type", textValue(L"11001"), false, textValue(L"11001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so its destructor clears the registry before the next case
        // writes its own starting value.
        const EmulationValue value;
        writeValue(value.name(), c.before);
        EXPECT_EQ(requestModernBrowserMode(value.name()), c.written);
        EXPECT_EQ(readValue(value.name()), c.after);
        // A second start finds the value and leaves it as it is.
        EXPECT_FALSE(requestModernBrowserMode(value.name()));
        EXPECT_EQ(readValue(value.name()), c.after);
    }
}

TEST_F(BrowserHostTest, ThePlatformAsksForTheModernModeForItsOwnExecutableAtStartUp) {
    const std::wstring name = executableFileName();
    // The comparison ignores case, as Windows file names do.
    EXPECT_EQ(_wcsicmp(name.c_str(), L"orvanekf_test_platform_win32.exe"), 0);
    // This is the value of the test program's real name, not one of the test's own, so what was
    // there is kept and put back at the end, including the case that there was none.
    const std::optional<RegistryValue> before = readValue(name);
    writeValue(name, std::nullopt);
    {
        // Constructing the platform is all it takes to write the value; the inner block ends this
        // one before the next starting state is set.
        const Win32Platform another;
        EXPECT_EQ(readValue(name), dwordValue(11001));
    }
    // A mode that is already there, 10001 here, must outlast a start unchanged.
    writeValue(name, dwordValue(10001));
    {
        const Win32Platform another;
        EXPECT_EQ(readValue(name), dwordValue(10001));
    }
    writeValue(name, before);
}

TEST(BrowserSite, TheSiteAnswersForEachOfItsInterfacesAsOneObject) {
    const ComPtr<BrowserSite> site = newSite();
    // In COM only the IUnknown pointer identifies an object; pointers to its other interfaces may
    // differ in address. Each case is therefore led back to IUnknown before it is compared.
    const auto identity = site.query<IUnknown>(IID_IUnknown);
    ASSERT_TRUE(identity);
    struct Case {
        const char* what;
        const IID& iid;
    };
    const std::vector<Case> cases = {
        {"client site", IID_IOleClientSite},
        {"window", IID_IOleWindow},
        {"in-place site", IID_IOleInPlaceSite},
        {"host user-interface handler", IID_IDocHostUIHandler},
        {"command target", IID_IOleCommandTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = site.query<IUnknown>(c.iid);
        ASSERT_TRUE(answer);
        // Every interface leads back to the same object, as COM requires.
        EXPECT_EQ(answer.query<IUnknown>(IID_IUnknown).get(), identity.get());
    }
    EXPECT_FALSE(site.query<IUnknown>(IID_IOleInPlaceFrame));
    // Starts as its own address, which is not null, so the null checked below can only have been
    // written by QueryInterface. COM requires that on a refusal.
    void* none = &none;
    EXPECT_EQ(site->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST(BrowserSite, TheHostInfoAsksForNoBorderTheThemeAndTheScreensDpi) {
    // The ComPtr from newSite() ends with this statement; from then on the reference held by the
    // handler keeps the site alive.
    const auto handler = newSite().query<IDocHostUIHandler>(IID_IDocHostUIHandler);
    ASSERT_TRUE(handler);
    DOCHOSTUIINFO info{};
    // The caller states the size of its record here, and the handler goes by it when it decides
    // whether the flags fit.
    info.cbSize = sizeof info;
    ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME |
                                               DOCHOSTUIFLAG_DPI_AWARE));
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(info.pchHostCss, nullptr);
    EXPECT_EQ(info.pchHostNS, nullptr);

    // A record too short for the flags is refused and left as it was.
    DOCHOSTUIINFO shortRecord{};
    // Four bytes hold cbSize alone, so dwFlags, which comes right after it, would lie outside the
    // stated record.
    shortRecord.cbSize = sizeof(ULONG);
    EXPECT_EQ(handler->GetHostInfo(&shortRecord), E_INVALIDARG);
    EXPECT_EQ(shortRecord.dwFlags, 0u);
    EXPECT_EQ(handler->GetHostInfo(nullptr), E_POINTER);
}

TEST(BrowserSite, EveryOtherHandlerCallLeavesTheControlToDoAsItWould) {
    const auto handler = newSite().query<IDocHostUIHandler>(IID_IDocHostUIHandler);
    ASSERT_TRUE(handler);
    POINT point{10, 10};
    // S_FALSE tells the control that the host has not dealt with the matter, so the control's own
    // context menu, and further down its own key handling, stay in force.
    EXPECT_EQ(handler->ShowContextMenu(0, &point, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(handler->HideUI(), S_OK);
    EXPECT_EQ(handler->UpdateUI(), S_OK);
    EXPECT_EQ(handler->EnableModeless(FALSE), S_OK);
    EXPECT_EQ(handler->OnDocWindowActivate(TRUE), S_OK);
    EXPECT_EQ(handler->OnFrameWindowActivate(TRUE), S_OK);
    RECT border{};
    EXPECT_EQ(handler->ResizeBorder(&border, nullptr, TRUE), S_OK);
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_EQ(handler->TranslateAccelerator(&msg, nullptr, 0), S_FALSE);

    // The out parameters are cleared: nothing of the host's is handed back.
    LPOLESTR key = reinterpret_cast<LPOLESTR>(&key);
    // The pointers in this part start as their own addresses, so a handler that left them alone
    // would fail the null checks.
    EXPECT_EQ(handler->GetOptionKeyPath(&key, 0), E_NOTIMPL);
    EXPECT_EQ(key, nullptr);
    IDropTarget* target = reinterpret_cast<IDropTarget*>(&target);
    EXPECT_EQ(handler->GetDropTarget(nullptr, &target), E_NOTIMPL);
    EXPECT_EQ(target, nullptr);
    IDispatch* external = reinterpret_cast<IDispatch*>(&external);
    EXPECT_EQ(handler->GetExternal(&external), E_NOTIMPL);
    EXPECT_EQ(external, nullptr);
    wchar_t url[] = L"http://localhost/Lumrek/kflogin.asp";
    // Starts at the input address, so the null shows that the handler cleared it; together with
    // S_FALSE it means the address is used untranslated.
    LPWSTR translated = url;
    EXPECT_EQ(handler->TranslateUrl(0, url, &translated), S_FALSE);
    EXPECT_EQ(translated, nullptr);
    IDataObject* filtered = reinterpret_cast<IDataObject*>(&filtered);
    EXPECT_EQ(handler->FilterDataObject(nullptr, &filtered), S_FALSE);
    EXPECT_EQ(filtered, nullptr);
}

TEST(BrowserSite, AScriptErrorGoesOnRunningTheScriptsWithoutADialog) {
    const auto commands = newSite().query<IOleCommandTarget>(IID_IOleCommandTarget);
    ASSERT_TRUE(commands);
    VARIANT out;
    // An initialised VARIANT is VT_EMPTY, so the VT_BOOL found afterwards comes from Exec.
    VariantInit(&out);
    ASSERT_EQ(commands->Exec(&kHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT,
                             nullptr, &out),
              S_OK);
    EXPECT_EQ(V_VT(&out), VT_BOOL);
    // VARIANT_TRUE, which is -1 and not 1, is the answer that lets the page's scripts go on.
    EXPECT_EQ(V_BOOL(&out), VARIANT_TRUE);
    // Without room for the answer the error is still the host's: no dialog either.
    EXPECT_EQ(commands->Exec(&kHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT,
                             nullptr, nullptr),
              S_OK);

    OLECMD status[] = {{OLECMDID_SHOWSCRIPTERROR, 0}, {OLECMDID_SHOWMESSAGE, 0}};
    // One query covers both commands. It succeeds although the second is not supported; the flags
    // of each entry, 0 for that one, tell them apart.
    ASSERT_EQ(commands->QueryStatus(&kHostCommandGroup, 2, status, nullptr), S_OK);
    EXPECT_EQ(status[0].cmdf, static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
    EXPECT_EQ(status[1].cmdf, 0u);
}

TEST(BrowserSite, OtherCommandsAndGroupsAreNotTheSites) {
    const auto commands = newSite().query<IOleCommandTarget>(IID_IOleCommandTarget);
    ASSERT_TRUE(commands);
    struct Case {
        const char* what;
        const GUID* group;
        DWORD command;
        HRESULT result;
    };
    // Any GUID other than the host group's would do here; an interface id is simply one at hand.
    const GUID otherGroup = IID_IOleCommandTarget;
    // The two refusals differ: a known group with an unknown command gives NOTSUPPORTED, while a
    // wrong or null group gives UNKNOWNGROUP even when the command number is the script error's.
    const std::vector<Case> cases = {
        {"another command of the host group", &kHostCommandGroup, OLECMDID_SHOWMESSAGE,
         OLECMDERR_E_NOTSUPPORTED},
        {"the script error's number in the standard group", nullptr, OLECMDID_SHOWSCRIPTERROR,
         OLECMDERR_E_UNKNOWNGROUP},
        {"another group", &otherGroup, OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_UNKNOWNGROUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(commands->Exec(c.group, c.command, OLECMDEXECOPT_DODEFAULT, nullptr, &out),
                  c.result);
        // A refused command must leave the caller's VARIANT empty, so that no answer can be read
        // from it.
        EXPECT_EQ(V_VT(&out), VT_EMPTY);
    }
    OLECMD status[] = {{OLECMDID_SHOWSCRIPTERROR, 0}};
    EXPECT_EQ(commands->QueryStatus(nullptr, 1, status, nullptr), OLECMDERR_E_UNKNOWNGROUP);
}

} // namespace
} // namespace platform::win32::test
