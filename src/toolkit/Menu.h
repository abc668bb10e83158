#pragma once

// A top-level menu of a form that is never shown as a menu bar, only opened as a popup at the
// mouse pointer, and its items. The menu's Click runs as the popup opens, before its items show
// (WM_INITMENUPOPUP); an item's Click runs when the agent chooses it (WM_COMMAND). Separator
// lines ("-") cannot be chosen.

#include "Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toolkit {

class MenuItem;

class Menu : public Control {
public:
    Menu(Form& owner, std::string caption, std::function<void()> onClick = {});
    ~Menu() override;

    const std::string& caption() const { return m_caption; }
    // A popup-only menu is never visible as a menu bar.
    bool visible() const { return false; }
    void popup();

private:
    friend class MenuItem;
    UINT addItem(MenuItem& item);
    void removeItem(MenuItem& item);
    void itemEnabledChanged(MenuItem& item);

    void create(NativeWindow& window) override;
    void destroy() override;
    bool dispatch(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::string m_caption;
    std::function<void()> m_onClick;
    std::vector<MenuItem*> m_items;
    std::unique_ptr<NativeMenu> m_native;
};

class MenuItem {
public:
    MenuItem(Menu& menu, std::string caption, std::function<void()> onClick = {});
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& caption() const { return m_caption; }
    bool isSeparator() const { return m_caption == "-"; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    UINT commandId() const { return m_commandId; }

private:
    friend class Menu;
    Menu& m_menu;
    std::string m_caption;
    std::function<void()> m_onClick;
    bool m_enabled = true;
    UINT m_commandId;
};

} // namespace toolkit
