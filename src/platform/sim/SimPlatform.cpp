/*
 * Keeps an in-memory desktop (windows, tray icons, balloons, registry, registered messages) for a
 * client to run against and a test to steer. The constructor installs the object as the toolkit's
 * platform, so the toolkit's factory calls and system calls land here. Test actions such as a
 * close-box click or a tray mouse message go through send() and guard() into the client's window
 * handlers. What happens is logged with the virtual time. Once endNow() has thrown ProgramEnded,
 * guard() refuses to run client code.
 */
#include "SimPlatform.h"

#include "AnsiCodePage.h"
#include "SimControls.h"
#include "SimSystem.h"
#include "SimWindow.h"
#include "platform/common/WindowSlots.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform::sim {

SimPlatform::SimPlatform(Options options)
    : m_options(std::move(options)), m_codePage(std::make_unique<AnsiCodePage>(m_options.codePage)),
      m_system(std::make_unique<SimSystem>(*this)) {
    if (m_options.appPath.empty()) {
        // mkdtemp writes the chosen name over the six X characters, so the pattern must be a
        // mutable string and holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanekf-sim-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary application folder");
        }
        m_options.appPath = pattern;
        m_ownsAppPath = true;
    }
    responder = [](const std::string&) { return HttpAnswer{}; };
    toolkit::installPlatform(this);
}

SimPlatform::~SimPlatform() {
    toolkit::installPlatform(nullptr);
    // Only a folder the constructor made is deleted; a path given in the options is left alone.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (m_ownsAppPath) {
        std::error_code ignored;
        std::filesystem::remove_all(m_options.appPath, ignored);
    }
}

// Returns true only if the body ran to its end. ProgramEnded stops here, while any other exception
// goes on to the caller.
bool SimPlatform::guard(const std::function<void()>& body) {
    if (m_ended) {
        return false;
    }
    try {
        body();
    } catch (const ProgramEnded&) {
        return false;
    }
    return true;
}

void SimPlatform::advance(Millis ms) {
    if (m_ended) {
        return;
    }
    guard([&] { m_clock.advance(ms); });
}

// The result stays 0 when the program has already ended or ends inside the handler.
toolkit::LRESULT SimPlatform::send(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                                   toolkit::LPARAM lParam) {
    toolkit::LRESULT result = 0;
    guard([&] { result = platform::common::WindowSlots::send(hWnd, msg, wParam, lParam); });
    return result;
}

void SimPlatform::trayMouse(toolkit::UINT mouseMessage) {
    // Copied first: a handler may add or remove icons while the events go out.
    const auto icons = m_tray;
    for (const auto& [key, icon] : icons) {
        send(icon.hWnd, icon.callbackMessage, icon.uID, static_cast<toolkit::LPARAM>(mouseMessage));
    }
}

void SimPlatform::clickCloseBox(toolkit::HWND hWnd) {
    // Logged before the message goes out, so the click stands ahead of whatever the client does in
    // answer.
    record(CloseBoxClicked{hWnd});
    send(hWnd, toolkit::WM_CLOSE);
}

void SimPlatform::minimise(toolkit::HWND hWnd) {
    if (SimWindow* w = window(hWnd)) {
        guard([&] { w->setWindowState(1); });
    }
}

void SimPlatform::recreateTaskbar() {
    record(TaskbarRecreated{});
    // The icons go before the windows are told, so those the client adds again while handling the
    // message are kept.
    m_tray.clear();
    if (balloonsNeedTheIcon) {
        m_balloons.clear();
    }
    for (SimWindow* w : windows()) {
        send(w->handle(), kTaskbarCreated);
    }
}

toolkit::BOOL SimPlatform::showNotice(toolkit::NoticeKind kind,
                                      toolkit::NOTIFYICONDATAA_V2* balloon) {
    return m_system->balloon(toolkit::NIM_MODIFY, balloon, kind);
}

void SimPlatform::activate(toolkit::HWND hWnd) {
    SimWindow* w = window(hWnd);
    // An unknown or hidden window, or one already in front, only has its handle stored; no
    // WM_ACTIVATE is sent.
    if (!w || !w->visible() || foreground == hWnd) {
        foreground = hWnd;
        return;
    }
    // Set before the message, so a handler that activates the same window again takes the early
    // return above. The direct WindowSlots call bypasses guard(), so a ProgramEnded from the
    // handler unwinds through the caller too.
    foreground = hWnd;
    // Inside the call that made it active, as on Windows.
    platform::common::WindowSlots::send(hWnd, toolkit::WM_ACTIVATE, toolkit::WA_ACTIVE, 0);
}

void SimPlatform::clickBalloon() {
    if (m_balloons.empty()) {
        return;
    }
    // Copied and erased before the message is sent, so a balloon the handler shows for the same
    // icon is not removed with the old one.
    const Balloon balloon = m_balloons.begin()->second;
    m_balloons.erase(m_balloons.begin());
    record(BalloonClicked{balloon.hWnd, balloon.uID});
    send(balloon.hWnd, balloon.callbackMessage, balloon.uID,
         static_cast<toolkit::LPARAM>(toolkit::NIN_BALLOONUSERCLICK));
}

void SimPlatform::broadcast(const std::string& messageName) {
    const toolkit::UINT msg = registeredMessage(messageName);
    for (SimWindow* w : windows()) {
        send(w->handle(), msg);
    }
}

toolkit::UINT SimPlatform::registeredMessage(const std::string& name) {
    if (name == "TaskbarCreated") {
        return kTaskbarCreated;
    }
    // Registered messages are numbered from 0xC000 on; the first ones are taken by the system.
    constexpr toolkit::UINT kFirstFree = 0xC100;
    // The size is read before the insertion: the first new name gets 0xC100, the second 0xC101. A
    // known name keeps its number, and try_emplace drops the one offered. Removing entries from
    // m_messages could hand out a number twice.
    return m_messages.try_emplace(name, kFirstFree + static_cast<toolkit::UINT>(m_messages.size()))
        .first->second;
}

SimWindow* SimPlatform::window(toolkit::HWND hWnd) const {
    const auto it = m_windows.find(hWnd);
    return it == m_windows.end() ? nullptr : it->second;
}

// A snapshot, so handlers may open windows while a caller loops over it; those new windows are not
// visited.
std::vector<SimWindow*> SimPlatform::windows() const {
    std::vector<SimWindow*> all;
    for (const auto& [hWnd, w] : m_windows) {
        all.push_back(w);
    }
    return all;
}

SimBrowser* SimPlatform::browser(toolkit::HWND owner) const {
    const auto it = m_browsers.find(owner);
    return it == m_browsers.end() ? nullptr : it->second;
}

SimTransfer* SimPlatform::transfer(toolkit::HWND owner) const {
    const auto it = m_transfers.find(owner);
    return it == m_transfers.end() ? nullptr : it->second;
}

namespace {

// Changes ASCII letters only and leaves other bytes as they are. Registry paths and value names
// pass through it on both writing and reading, which makes lookups ignore case.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

RegistryValue RegistryValue::number(toolkit::DWORD value) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    return {toolkit::REG_DWORD, data};
}

void SimPlatform::setRegistryValue(toolkit::HKEY root, const std::string& key,
                                   const std::string& name, RegistryValue value) {
    m_registry[{root, lowered(key)}][lowered(name)] = std::move(value);
}

toolkit::HKEY SimPlatform::openRegistryKey(toolkit::HKEY root, const std::string& key) {
    const auto path = std::make_pair(root, lowered(key));
    // Only a path given to setRegistryValue exists. Setting a value under "A\B" does not make "A"
    // openable, and 0 is returned for it.
    if (!m_registry.contains(path)) {
        return 0;
    }
    const toolkit::HKEY handle = m_nextKey++;
    m_openKeys[handle] = path;
    return handle;
}

const RegistryValue* SimPlatform::registryValue(toolkit::HKEY key, const std::string& name) const {
    const auto open = m_openKeys.find(key);
    if (open == m_openKeys.end()) {
        return nullptr;
    }
    const auto& values = m_registry.at(open->second);
    const auto found = values.find(lowered(name));
    // The pointer refers to the stored value itself, so setting the same name again changes what
    // it shows.
    return found == values.end() ? nullptr : &found->second;
}

bool SimPlatform::closeRegistryKey(toolkit::HKEY key) {
    return m_openKeys.erase(key) != 0;
}

std::string SimPlatform::appFile(const std::string& name) const {
    return m_options.appPath + "/" + name;
}

toolkit::System& SimPlatform::system() {
    return *m_system;
}

toolkit::HICON SimPlatform::icon(toolkit::IconId id) {
    const auto it = m_icons.find(id);
    if (it != m_icons.end()) {
        return it->second;
    }
    // Counts first requests only; a repeated one is answered from m_icons with the same handle.
    ++m_iconLoads;
    const toolkit::HICON handle = id == toolkit::IconId::Normal ? 0x20011 : 0x20027;
    m_icons.emplace(id, handle);
    return handle;
}

std::unique_ptr<toolkit::NativeWindow> SimPlatform::createWindow(const toolkit::WindowSpec& spec,
                                                                 toolkit::WindowSink& sink) {
    // This only logs an AfterEnd event when the program has ended; the window is still made.
    checkRunning("createWindow");
    return std::make_unique<SimWindow>(*this, spec, sink);
}

std::unique_ptr<toolkit::NativeMenu>
SimPlatform::createMenu(toolkit::NativeWindow& owner,
                        const std::vector<toolkit::MenuItemSpec>& items) {
    return std::make_unique<SimMenu>(*this, owner, items);
}

std::unique_ptr<toolkit::NativeBrowser>
SimPlatform::createBrowser(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) {
    return std::make_unique<SimBrowser>(*this, owner.handle(), bounds);
}

std::unique_ptr<toolkit::NativeTransfer> SimPlatform::createTransfer(toolkit::NativeWindow& owner) {
    return std::make_unique<SimTransfer>(*this, owner.handle());
}

std::unique_ptr<toolkit::NativeTextBox> SimPlatform::createTextBox(toolkit::NativeWindow&,
                                                                   const toolkit::PixelRect&) {
    return std::make_unique<SimTextBox>();
}

std::unique_ptr<toolkit::NativePictureBox>
SimPlatform::createPictureBox(toolkit::NativeWindow&, const toolkit::PixelRect&) {
    return std::make_unique<SimPictureBox>(*this);
}

// Never returns. The flag is set before the throw, so guard() already refuses new work while the
// stack unwinds.
void SimPlatform::endNow() {
    record(End{});
    m_ended = true;
    throw ProgramEnded{};
}

void SimPlatform::record(Event event) {
    if (logging) {
        m_log.add(m_clock.now(), std::move(event));
    }
}

void SimPlatform::checkRunning(std::string_view what) {
    if (m_ended) {
        // Nothing may happen after the program has ended; a test sees this in the log.
        m_log.add(m_clock.now(), AfterEnd{std::string(what)});
    }
}

std::string SimPlatform::localPath(const std::string& clientPath) {
    std::string path = clientPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void SimPlatform::nativeCreated(toolkit::HWND owner, SimBrowser* browser, SimTransfer* transfer) {
    // Every call counts, even with both pointers null; only browsers and transfers can also be
    // looked up by owner.
    ++m_liveNatives;
    if (browser) {
        m_browsers[owner] = browser;
    }
    if (transfer) {
        m_transfers[owner] = transfer;
    }
}

void SimPlatform::nativeDestroyed(toolkit::HWND owner, SimBrowser* browser, SimTransfer* transfer) {
    --m_liveNatives;
    if (browser) {
        m_browsers.erase(owner);
    }
    if (transfer) {
        m_transfers.erase(owner);
    }
}

void SimPlatform::windowCreated(SimWindow& window) {
    ++m_liveNatives;
    m_windows[window.handle()] = &window;
}

void SimPlatform::windowDestroyed(SimWindow& window) {
    --m_liveNatives;
    m_flashing.erase(window.handle());
    m_windows.erase(window.handle());
    // Keeps the handle of a destroyed window from being reported as the foreground one.
    if (foreground == window.handle()) {
        foreground = 0;
    }
}

} // namespace platform::sim
