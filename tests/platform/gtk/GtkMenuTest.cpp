// The popup menu: opened at the pointer, driven with the real keyboard through the X server.

#include "GtkTestSupport.h"
#include "toolkit/Form.h"
#include "toolkit/Menu.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace platform::gtk::test {
namespace {

class MenuForm : public toolkit::Form {
public:
    MenuForm() : toolkit::Form({"Menu probe", 4860, 3360, toolkit::IconId::Normal}) {}

    std::vector<std::string> events;
    toolkit::Timer ticker{*this, 100, false, [this] { events.push_back("tick"); }};
    toolkit::Menu popup{*this, "&Popup", [this] {
                            events.push_back("open");
                            hideItem.setEnabled(false);
                        }};
    toolkit::MenuItem hideItem{popup, "隐藏(&H)", [this] { events.push_back("hide"); }};
    toolkit::MenuItem separator{popup, "-", [this] { events.push_back("separator"); }};
    toolkit::MenuItem openItem{popup, "打开(&F)", [this] { events.push_back("open item"); }};

    long count(const std::string& what) const {
        return std::count(events.begin(), events.end(), what);
    }
};

class Menu : public GtkTest {
protected:
    ~Menu() override {
        if (m_typer != 0) {
            g_source_remove(m_typer);
        }
    }

    // Opens the menu from the main loop, as a tray click does, and types `keys` into it once it
    // is on the screen; true when the popup call returned.
    bool popupAndType(MenuForm& form, const std::vector<std::string>& keys) {
        bool returned = false;
        m_keys = keys;
        m_typer = g_timeout_add(50, &Menu::typeKeys, this);
        // The popup call blocks in its own loop; it runs from an idle callback so that the
        // test sees when it returns.
        struct Call {
            MenuForm* form;
            bool* returned;
        } call{&form, &returned};
        g_idle_add(
            [](gpointer data) {
                auto* c = static_cast<Call*>(data);
                c->form->popupMenu(c->form->popup);
                *c->returned = true;
                return G_SOURCE_REMOVE;
            },
            &call);
        harness->pumpUntil([&] { return returned; }, 8000);
        return returned;
    }

    // True while a menu of this process is on the screen.
    static bool menuShown() {
        bool shown = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* it = windows; it; it = it->next) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data));
            shown = shown || (GTK_IS_MENU(child) && gtk_widget_get_mapped(child));
        }
        g_list_free(windows);
        return shown;
    }

private:
    static gboolean typeKeys(gpointer self) {
        auto* test = static_cast<Menu*>(self);
        if (!menuShown()) {
            return G_SOURCE_CONTINUE;
        }
        for (const std::string& key : test->m_keys) {
            run("xdotool key " + key);
            // Each key is handled before the next is sent.
            for (int i = 0; i < 20; ++i) {
                g_main_context_iteration(nullptr, FALSE);
                g_usleep(10000);
            }
        }
        test->m_typer = 0;
        return G_SOURCE_REMOVE;
    }

    std::vector<std::string> m_keys;
    guint m_typer = 0; // the typing source, until it has typed
};

TEST_F(Menu, OpensAfterItsOpeningEventAndAnAccessKeyChoosesAnItemAfterwards) {
    MenuForm form;
    form.show();
    form.ticker.setEnabled(true);
    // H belongs to a disabled item and does nothing; F chooses "打开(&F)".
    ASSERT_TRUE(popupAndType(form, {"h", "f"}));
    ASSERT_FALSE(form.events.empty());
    EXPECT_EQ(form.count("hide"), 0);
    EXPECT_EQ(form.count("open item"), 1);
    const auto opened = std::find(form.events.begin(), form.events.end(), "open");
    const auto chosen = std::find(form.events.begin(), form.events.end(), "open item");
    ASSERT_NE(opened, form.events.end());
    EXPECT_LT(opened, chosen);
    // The timer kept ticking while the menu was open.
    EXPECT_GE(std::count(opened, chosen, "tick"), 2);
}

TEST_F(Menu, EscapeClosesItWithoutACommandAndSeparatorsCannotBeChosen) {
    MenuForm form;
    form.show();
    // Down from the top skips the disabled item and the separator; Escape then closes.
    ASSERT_TRUE(popupAndType(form, {"Down", "Escape"}));
    EXPECT_EQ(form.count("open"), 1);
    EXPECT_EQ(form.count("separator"), 0);
    EXPECT_EQ(form.count("open item"), 0);
    EXPECT_EQ(form.count("hide"), 0);

    // The keyboard goes to the first item that can be chosen.
    ASSERT_TRUE(popupAndType(form, {"Down", "Return"}));
    EXPECT_EQ(form.count("separator"), 0);
    EXPECT_EQ(form.count("open item"), 1);
}

TEST_F(Menu, APopupWhileOneIsOpenIsRefusedAndTheOpenOneStillCloses) {
    MenuForm form;
    form.show();
    // Once the menu is on the screen, the owner asks for it again from inside its loop, as
    // more clicks or ContextMenu calls would; then Escape closes it.
    struct Again {
        MenuForm* form;
        int returned = 0;
    } again{&form};
    constexpr int kCalls = 3;
    const guint source = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* a = static_cast<Again*>(data);
            if (!menuShown()) {
                return G_SOURCE_CONTINUE;
            }
            for (int i = 0; i < kCalls; ++i) {
                a->form->popupMenu(a->form->popup);
                ++a->returned;
            }
            run("xdotool key Escape");
            return G_SOURCE_REMOVE;
        },
        &again);
    const bool closed = popupAndType(form, {});
    if (!closed) {
        g_source_remove(source);
    }
    ASSERT_TRUE(closed) << "one Escape ends the popup";
    EXPECT_EQ(again.returned, kCalls) << "each call while it was open returned at once";
    EXPECT_EQ(form.count("open"), 1) << "only the first call opened the menu";

    // Closed, the menu opens again.
    ASSERT_TRUE(popupAndType(form, {"Escape"}));
    EXPECT_EQ(form.count("open"), 2);
}

} // namespace
} // namespace platform::gtk::test
