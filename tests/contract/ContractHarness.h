#pragma once

// What the seam's contract suite needs from a platform besides the seam itself. Each platform
// supplies one harness (SimHarness.cpp, GtkHarness.cpp, Win32Harness.cpp) and links it with the
// same suite.
//
// Contract: the suite calls makeHarness() once per test, on the user-interface thread; the
// harness installs its platform before it returns and uninstalls it when destroyed.

#include "toolkit/Platform.h"
#include "toolkit/WebBrowser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toolkit::test {

// How long a test waits for what is quick on an idle machine and slow on a busy one: a page
// loading, a web process or another program starting or ending. A wait ends as soon as what it
// waits for is there, so patience costs nothing when all is well; on a machine running several
// suites under the sanitizers, a first page took more than 20 s. What the seam must do within a
// bound of its own (a transfer's, a timer's) is checked against that bound instead.
inline constexpr int kPatienceMs = 90000;

// A value for a registry key of a test's own: REG_SZ data without the NUL, or REG_DWORD's four
// bytes.
struct RegistryEntry {
    std::string name;
    toolkit::DWORD type;
    std::string data;
};

// A window on the screen as the platform's window system has it, in pixels: its outer
// rectangle (frame included; empty while the window is not on the screen), its client area's
// size and its browser's place in the client area.
struct Geometry {
    toolkit::PixelRect frame;
    int clientWidth = 0;
    int clientHeight = 0;
    toolkit::PixelRect browser;
};

class ContractHarness {
public:
    virtual ~ContractHarness() = default;

    virtual toolkit::Platform& platform() = 0;

    // Runs the platform's message loop for about `ms` milliseconds (virtual time on the
    // simulated platform, real time elsewhere).
    virtual void pump(int ms) = 0;
    // Runs the message loop until `done` holds or `timeoutMs` has passed; returns done().
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs && !done(); waited += 10) {
            pump(10);
        }
        return done();
    }

    // The contract HTTP server (tests/contract/contract_server.py, or its simulation):
    //   GET {base}empty            200, empty body
    //   GET {base}body?n=N         200, N bytes "0123456789" repeated
    //   GET {base}slow?ms=M&n=N    the same N bytes after M milliseconds
    //   GET {base}status?code=C&n=N  status C with N bytes
    //   GET {base}page?title=T     an HTML page whose title is T
    //   GET {base}page?title=T&count=1  the same, titled "T #N" at the Nth request for T, and
    //                              never cached (the real server only: for the browser tests)
    //   GET {base}set-cookie       a page titled "set" that sets a session cookie (HttpOnly,
    //                              session=s3cr3t) and a lasting one (lasting=1)
    //   GET {base}echo-cookie      the request's Cookie header as the body
    //   GET {base}attachment?name=F&n=N  an attachment of N bytes that the server names F
    //                              (the real server only: for the download tests); with
    //                              &type=T, N bytes of type T and no name; with &cut=1, the
    //                              body promises 2N bytes, sends N and the connection closes
    // and, for the GTK platform's own tests of the pages' requests (the real server only):
    //   GET {base}click?to=U&how=H a link to U over the whole page: H plain, blank (a target),
    //                              open (window.open from the click, 420 x 380) or script
    //                              (window.open at load without a click: titled "opened" or
    //                              "blocked") or location (a script that sets location at load);
    //                              for a frame, top (target=_top) or forge (the same, with a
    //                              script that tries to pass it off as the frame's own link)
    //   GET {base}frame?src=U      a frame at U over the whole page, titled "frame", then with
    //                              each message the frame's pages send it (page?tell=1, click)
    //   GET {base}page?title=T&tell=1  the page, which tells its title to the page holding it
    //   GET {base}cookie-title     a page titled "cookie: " and the request's Cookie header
    //   GET {base}closes           a page titled "closing" that calls window.close() at load
    //   GET {base}notify           a page that asks for notifications, shows one if granted, and
    //                              is titled "permission " and the answer
    //   GET {base}notify?frame=U   a page with a frame at U, titled "frame " and the frame's answer
    //   GET {base}sound            three seconds of a tone (audio/wav)
    //   GET {base}chime?way=W      tries to play the sound at load, as W says (play, tag,
    //                              unmute, context, realm), titled "sound " and "played" or
    //                              "refused " and why, told to a page holding it too; with
    //                              &click=1, on a click instead
    //   GET {base}peer             the client's port, to tell a reused connection from a new one
    // and a misbehaving server, each fault holding on until the client gives up:
    //   GET {base}hang             reads the request and never answers
    //   GET {base}stall?n=N        promises 2N bytes, sends N and no more
    //   GET {base}reset?n=N        promises 2N bytes, sends N and resets the connection
    //   GET {base}drip?n=N&ms=M    N bytes, one every M milliseconds
    //   GET {base}endless          a chunked body as fast as it goes, for two seconds
    //   GET {base}badchunk         a chunked body with a chunk size that is no number
    //   GET {base}malformed        an answer whose status line has no status
    //   GET {base}loop             a redirect to itself
    //   GET {base}redirect?n=K     K redirects in a row, then body?n=10
    //   GET {base}goto?to=U&ms=M   after M milliseconds (0 unless given), a redirect to U
    //   GET {base}authority        the certificate (PEM) of the HTTPS server's authority
    //   GET {base}open             the number of requests the server is answering, this one
    //                              included, a moment after it arrived: a request the client
    //                              gave up without closing its connection is still among them
    virtual std::string httpBase() = 0;
    // An address on loopback where nothing listens.
    virtual std::string refusedUrl() = 0;
    // The contract server's endpoints over HTTPS, with a certificate from an authority that
    // nobody trusts; "" where the platform's transfers have no TLS (the simulated one).
    virtual std::string untrustedHttpsBase() { return {}; }

    // Posts a message to a window from outside the program, as the shell does with a tray
    // callback; it arrives through the message loop.
    virtual void post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                      toolkit::LPARAM lParam) = 0;

    // The form's window and the place of its browser there, read from the window system itself
    // (the real windows and widgets), not from what the toolkit asked of it.
    virtual Geometry geometry(toolkit::Form& form, toolkit::WebBrowser& browser) = 0;

    // A fresh folder for files, in the client's path form, removed with the harness.
    virtual std::string folder() = 0;

    // Makes a registry key of the test's own under HKEY_CURRENT_USER with these values, removed
    // with the harness, and gives its path; "" where the platform has no registry.
    virtual std::string registryKeyWith(const std::vector<RegistryEntry>& /*values*/) { return {}; }

    // The addresses that the desktop's programs for http, https and mailto were given so far,
    // in order. The harness puts a stand-in of its own in place of each (on Linux registered
    // through the test's own XDG folders, under Wine through the Linux desktop's xdg-open and
    // xdg-email), so that nothing of the machine's own opens.
    virtual std::vector<std::string> desktopOpened() = 0;

    // False where the browser cannot render pages (Wine has no HTML engine on Debian), so page
    // titles stay empty.
    virtual bool rendersPages() { return true; }
    // False where the transfer control cannot tell broken chunking from a body: Wine's WinINet
    // reads a chunk size that is no number as a size and hands the rest on as the body.
    virtual bool reportsBrokenChunking() { return true; }
    // True where the balloon and the broadcast of System (Shell_NotifyIconA with the longer
    // record, SendMessageTimeoutA) are still placeholders that return 0: a case that needs them
    // is skipped there, with the reason, when the call returns 0.
    virtual bool notificationCallsArePlaceholders() { return false; }
    // False where the browser does not raise all of its load events (NavigateError and
    // NavigateComplete2, BrowserEvents.h) yet.
    virtual bool raisesBrowserEvents() { return true; }
};

std::unique_ptr<ContractHarness> makeHarness();

// The address of the contract server's page with that title, percent-encoded as a browser
// sends it.
inline std::string pageUrl(const std::string& base, const std::string& title) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = base + "page?title=";
    for (unsigned char c : title) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

} // namespace toolkit::test
