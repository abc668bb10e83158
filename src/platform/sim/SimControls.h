#pragma once

#include "SimClock.h"
#include "SimPlatform.h"
#include "toolkit/Native.h"

#include <string>
#include <vector>

namespace platform::sim {

class SimBrowser final : public toolkit::NativeBrowser {
public:
    SimBrowser(SimPlatform& platform, toolkit::HWND owner, const toolkit::PixelRect& bounds);
    ~SimBrowser() override;

    void navigate(const std::string& url) override;
    // Shown after the page load time, at the address "about:blank", titled as its <title> says.
    void showHtml(const std::string& html) override;
    std::string locationName() const override { return m_title; }
    void setEvents(toolkit::BrowserEvents* events) override { m_events = events; }
    void setZoom(int percent) override { m_zoom = percent; }
    int zoom() const override { return m_zoom; }
    void setBounds(const toolkit::PixelRect& bounds) override { m_bounds = bounds; }
    // Where the browser is on its window's client area now, in pixels.
    const toolkit::PixelRect& bounds() const { return m_bounds; }
    // What the page's events reach, for a test that plays the page; null when none were given.
    toolkit::BrowserEvents* events() const { return m_events; }

    // The page's own doing (a login that moves on to the next page, a redirect, a script that
    // sets location, say): the browser asks nothing and reports the new title.
    void showPage(const std::string& url, const std::string& title);

    // The agent clicks a link to url, with a target that opens a new window when newWindow is
    // true. As a real browser: the events are asked first; without events a link loads in place
    // and a new window is dropped.
    void click(const std::string& url, bool newWindow);
    // The page calls window.open(url) with the size given (0 where not), from a click of the
    // agent's or from a script of its own. A script's own window is blocked, as the browsers'
    // popup blockers do, and asks nothing.
    void windowOpen(const std::string& url, int width, int height, bool fromClick);
    // The page asks for its window's size (WindowSetWidth, then WindowSetHeight), as the Windows
    // control tells the browser it loads a window.open request into, whose request had no size.
    void windowSetSize(int width, int height);
    // The page calls window.close().
    void windowClose();
    // The agent clicks a desktop notification that the page sent.
    void clickNotification();
    // A page of origin asks for a permission; what the events answered (false without events).
    bool askPermission(const std::string& origin, toolkit::Permission permission);
    const std::vector<std::string>& navigations() const { return m_navigations; }
    const std::string& url() const { return m_url; }
    // The client's own page shown now, "" while the page is one from an address.
    const std::string& html() const { return m_html; }
    // The next navigation raises an error instead of starting.
    bool failNextNavigation = false;

private:
    // Loads an address that the page itself (not the client) asked for, after the load time.
    void loadLater(const std::string& url);

    SimPlatform& m_platform;
    toolkit::HWND m_owner;
    std::string m_url;
    std::string m_title;
    std::string m_html;
    std::vector<std::string> m_navigations;
    SimClock::Id m_pending = 0;
    toolkit::BrowserEvents* m_events = nullptr;
    int m_zoom = 100;
    toolkit::PixelRect m_bounds;
};

class SimTransfer final : public toolkit::NativeTransfer {
public:
    SimTransfer(SimPlatform& platform, toolkit::HWND owner);
    ~SimTransfer() override;

    void execute(const std::string& url, std::size_t bodyLimit) override;
    bool stillExecuting() const override { return m_running; }
    std::string getChunk(std::size_t maxBytes) override;
    toolkit::TransferOutcome outcome() const override { return m_outcome; }

    long requestCount() const { return m_requestCount; }
    const std::string& lastUrl() const { return m_lastUrl; }
    std::size_t lastBodyLimit() const { return m_lastBodyLimit; }
    // Transfers started while one was still under way; the client must never cause one.
    long overlaps() const { return m_overlaps; }

private:
    SimPlatform& m_platform;
    toolkit::HWND m_owner;
    bool m_running = false;
    HttpAnswer m_answer;
    std::string m_body;
    std::size_t m_read = 0;
    toolkit::TransferOutcome m_outcome;
    SimClock::Id m_pending = 0;
    long m_requestCount = 0;
    std::string m_lastUrl;
    std::size_t m_lastBodyLimit = 0;
    long m_overlaps = 0;
};

class SimTextBox final : public toolkit::NativeTextBox {
public:
    std::string text() const override { return m_text; }
    void setText(const std::string& utf8) override { m_text = utf8; }

private:
    std::string m_text;
};

class SimPictureBox final : public toolkit::NativePictureBox {
public:
    explicit SimPictureBox(SimPlatform& platform) : m_platform(platform) {}
    void loadPicture(const std::string& path) override;
    bool hasPicture() const override { return m_hasPicture; }

private:
    SimPlatform& m_platform;
    bool m_hasPicture = false;
};

} // namespace platform::sim
