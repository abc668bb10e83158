// The simulated platform's log: what it records of a window's life, the questions a test asks
// of it, and how an event reads in a failure message.

#include "platform/sim/SimLog.h"

#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "toolkit/Form.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace app::test {
namespace {

using platform::sim::CaptionSet;
using platform::sim::End;
using platform::sim::Event;
using platform::sim::kind;
using platform::sim::Kind;
using platform::sim::LogEntry;
using platform::sim::Navigate;
using platform::sim::Shell_NotifyIconA;
using platform::sim::SimLog;
using platform::sim::WindowCreated;
using platform::sim::WindowDestroyed;
using platform::sim::WindowHidden;
using platform::sim::WindowMoved;
using platform::sim::WindowShown;
using platform::sim::WritePrivateProfileStringA;

std::string printed(const auto& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(SimLog, RecordsAWindowsLifeInOrderWithItsFields) {
    platform::sim::SimPlatform sim;
    toolkit::HWND hWnd = 0;
    int top = 0; // the simulated system cascades new windows
    {
        toolkit::Form form({"Form", 1500, 1500, toolkit::IconId::Normal});
        form.show();
        hWnd = form.hWnd();
        top = sim.window(hWnd)->frame().y;
        sim.advance(250);
        form.setCaption("在线");
        form.setLeft(150);
        form.hide();
    }
    const std::vector<Event> expected = {WindowCreated{hWnd, "Form"}, WindowShown{hWnd, "Form"},
                                         CaptionSet{hWnd, "在线"},    WindowMoved{hWnd, 10, top},
                                         WindowHidden{hWnd},          WindowDestroyed{hWnd}};
    std::vector<Event> seen;
    for (const LogEntry& entry : sim.log()) {
        seen.push_back(entry.event);
    }
    EXPECT_EQ(seen, expected) << sim.log();
    EXPECT_EQ(sim.log()[1].at, 0);
    EXPECT_EQ(sim.log()[2].at, 250);
}

TEST(SimLog, FindsEventsByKindAndFields) {
    SimLog log;
    log.add(0, Navigate{7, "http://a/"});
    log.add(10, WindowHidden{7});
    log.add(20, Navigate{8, "http://b/"});
    log.add(30, End{});

    const std::vector<const Navigate*> navigations = log.all<Navigate>();
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(*navigations[1], (Navigate{8, "http://b/"}));
    EXPECT_TRUE(log.all<WindowShown>().empty());

    EXPECT_EQ(log.indexOf<Navigate>(), 0);
    EXPECT_EQ(log.indexOf<Navigate>([](const Navigate& e) { return e.owner == 8; }), 2);
    EXPECT_EQ(log.indexOf<Navigate>([](const Navigate& e) { return e.owner == 9; }), -1);
    EXPECT_EQ(log.indexOf<WindowShown>(), -1);

    EXPECT_EQ(log.kinds(2), (std::vector<Kind>{kind<Navigate>(), kind<End>()}));
    EXPECT_EQ(log[1].as<Navigate>(), nullptr);
    ASSERT_NE(log[1].as<WindowHidden>(), nullptr);
    EXPECT_EQ(log[1].as<WindowHidden>()->hWnd, 7u);
}

TEST(SimLog, AnEventReadsAsItsKindAndFields) {
    toolkit::NOTIFYICONDATAA_V1 record{88, 65537, 1, 7, 512, 131089, {}};
    std::memcpy(record.szTip, "ab\xBF\xCD", 4);
    toolkit::NOTIFYICONDATAA_V2 balloon{};
    balloon.cbSize = 488;
    balloon.hWnd = 65537;
    balloon.uID = 1;
    balloon.uFlags = toolkit::NIF_INFO;
    balloon.uTimeout = 30000;
    std::memcpy(balloon.szInfoTitle, "T\xD3", 2);
    std::memcpy(balloon.szInfo, "go", 2);
    balloon.dwInfoFlags = 0x11;
    struct Case {
        Event event;
        std::string text;
    };
    const std::vector<Case> cases = {
        {End{}, "End{}"},
        {Navigate{65537, "http://a/?q=\"x\""}, R"(Navigate{owner=65537, url="http://a/?q=\"x\""})"},
        {Shell_NotifyIconA{toolkit::NIM_MODIFY, record},
         R"(Shell_NotifyIconA{message=1, cbSize=88, hWnd=65537, uID=1, uFlags=7, )"
         R"(uCallbackMessage=512, hIcon=131089, szTip="ab\xbf\xcd"})"},
        {WritePrivateProfileStringA{"Position", "Left", std::nullopt, "C:\\a.ini"},
         R"(WritePrivateProfileStringA{section="Position", key="Left", value=null, )"
         R"(fileName="C:\\a.ini"})"},
        {platform::sim::Shell_NotifyIconA_V2{toolkit::NIM_MODIFY, balloon},
         R"(Shell_NotifyIconA_V2{message=1, cbSize=488, hWnd=65537, uID=1, uFlags=16, )"
         R"(uCallbackMessage=0, hIcon=0, uTimeout=30000, szInfoTitle="T\xd3", szInfo="go", )"
         R"(dwInfoFlags=17})"},
        {platform::sim::FlashWindowEx{{20, 65539, 15, 0, 0}},
         "FlashWindowEx{cbSize=20, hwnd=65539, dwFlags=15, uCount=0, dwTimeout=0}"},
        {platform::sim::SendMessageTimeoutA{0xFFFF, 0xC100, 0, 0, 2, 2000},
         "SendMessageTimeoutA{hWnd=65535, msg=49408, wParam=0, lParam=0, flags=2, "
         "timeoutMs=2000}"},
        {platform::sim::BalloonClicked{65537, 1}, "BalloonClicked{hWnd=65537, uID=1}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printed(c.event), c.text);
    }
    EXPECT_EQ(printed(LogEntry{1200, End{}}), "at 1200 ms: End{}");
    EXPECT_EQ(printed(kind<Shell_NotifyIconA>()), "Shell_NotifyIconA");
    // A single kind prints as the event does.
    EXPECT_EQ(printed(WindowMoved{3, -10, 20}), "WindowMoved{hWnd=3, x=-10, y=20}");
}

} // namespace
} // namespace app::test
