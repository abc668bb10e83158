// The popup menu over the system's menus and TrackPopupMenu.

#include "toolkit/Menu.h"

#include "Win32Fixture.h"
#include "toolkit/Form.h"
#include "toolkit/Timer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::win32::test {
namespace {

// A form whose menu, items and timer all log to one list, so that a test can check what happened
// and in which order. The menu is declared before its items because they are constructed with it.
class MenuForm : public toolkit::Form {
public:
    MenuForm() : toolkit::Form({"Menus", 3000, 2000, toolkit::IconId::Normal}) {}

    toolkit::Menu menu{*this, "&Popup", [this] { events.push_back("opening"); }};
    toolkit::MenuItem hide{menu, "隐藏(&H)", [this] { events.push_back("hide"); }};
    toolkit::MenuItem separator{menu, "-"};
    toolkit::MenuItem exit{menu, "退出(&E)", [this] { events.push_back("exit"); }};
    // Works the open menu from inside its modal loop, as the agent's keys would.
    toolkit::Timer driver{*this, 150, false, [this] { drive(); }};

    std::vector<std::string> events;
    std::vector<WPARAM> keys;

private:
    // Each tick posts one key, which leaves the menu time to act on it before the next. The tick
    // that finds no keys left stops the timer.
    void drive() {
        events.push_back("tick");
        if (keys.empty()) {
            driver.setEnabled(false);
            return;
        }
        // Posted and not sent: the menu's modal loop takes its keys from the message queue, which
        // a sent message would bypass.
        PostMessageW(systemWindow(hWnd()), WM_KEYDOWN, keys.front(), 0);
        keys.erase(keys.begin());
    }
};

std::wstring itemText(HMENU menu, UINT position) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

using MenuTest = Win32Fixture;

TEST_F(MenuTest, ItemsSeparatorsAndEnabledStatesAreTheSystemMenusOwn) {
    MenuForm form;
    // The last item starts disabled, so that both directions of setEnabled can be checked below.
    auto native = platform.createMenu(
        form.native(), {{1001, "隐藏(&H)", true}, {0, "-", true}, {1003, "退出(&E)", false}});
    const auto menu = reinterpret_cast<HMENU>(native->handle());
    ASSERT_TRUE(IsMenu(menu));
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(itemText(menu, 0), L"隐藏(&H)");
    // Looked up by position, as the separator has no command number of its own to go by, only 0.
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(itemText(menu, 2), L"退出(&E)");
    EXPECT_EQ(GetMenuItemID(menu, 2), 1003u);
    EXPECT_TRUE(GetMenuState(menu, 1003, MF_BYCOMMAND) & MF_GRAYED);
    native->setEnabled(1003, true);
    EXPECT_FALSE(GetMenuState(menu, 1003, MF_BYCOMMAND) & MF_GRAYED);
    native->setEnabled(1001, false);
    EXPECT_TRUE(GetMenuState(menu, 1001, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MenuTest, ThePopupRaisesTheMenusClickRunsTimersAndDeliversTheChoice) {
    MenuForm form;
    form.load();
    // Down to the first item, past the separator to the last, and choose it.
    form.keys = {VK_DOWN, VK_DOWN, VK_RETURN};
    // Started before the popup opens, because from then on the timer's ticks are what works the
    // menu.
    form.driver.setEnabled(true);
    form.popupMenu(form.menu);
    ASSERT_TRUE(pumpUntil([&] { return !form.events.empty() && form.events.back() == "exit"; }));
    EXPECT_EQ(form.events.front(), "opening");
    // Three keys take three ticks; a fourth, which only stops the timer, may or may not have come
    // by now.
    EXPECT_GE(std::count(form.events.begin(), form.events.end(), "tick"), 3);
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "hide"), 0);
}

TEST_F(MenuTest, ADisabledItemCannotBeChosen) {
    MenuForm form;
    form.load();
    form.hide.setEnabled(false);
    // Onto the disabled first item, Enter on it, and away.
    form.keys = {VK_DOWN, VK_RETURN, VK_ESCAPE};
    form.driver.setEnabled(true);
    form.popupMenu(form.menu);
    // Leaves time for a choice delivered late to show up in the events before they are counted.
    pump(300);
    EXPECT_EQ(form.events.front(), "opening");
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "hide"), 0);
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "exit"), 0);
}

} // namespace
} // namespace platform::win32::test
