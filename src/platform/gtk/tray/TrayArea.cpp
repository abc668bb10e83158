#include "platform/gtk/tray/TrayArea.h"

#include "platform/gtk/GtkPlatform.h"

namespace platform::gtk {

TrayArea::TrayArea(GtkPlatform& platform)
    : m_platform(platform), m_pixmaps(platform.icons()),
      m_statusIcons(platform, [this] { xembedHostAppeared(); }),
      m_watch([this] { choiceChanged(); }) {}

TrayArea::~TrayArea() = default;

toolkit::BOOL TrayArea::notify(toolkit::DWORD message, const toolkit::NOTIFYICONDATAA_V1& data) {
    if (data.cbSize != sizeof(toolkit::NOTIFYICONDATAA_V1) || !m_platform.window(data.hWnd)) {
        return 0;
    }
    return m_statusNotifier ? notifyItem(message, data) : m_statusIcons.notify(message, data);
}

void TrayArea::describe(TrayIconKey key, const std::string& utf8) {
    m_descriptions[key] = utf8;
    if (const auto it = m_items.find(key); it != m_items.end()) {
        it->second->setDescription(utf8);
    }
}

toolkit::BOOL TrayArea::notifyItem(toolkit::DWORD message,
                                   const toolkit::NOTIFYICONDATAA_V1& data) {
    const TrayIconKey key{data.hWnd, data.uID};
    const auto it = m_items.find(key);
    switch (message) {
    case toolkit::NIM_ADD: {
        if (it != m_items.end()) {
            return 0;
        }
        auto item = std::make_unique<StatusNotifierItem>(key, m_pixmaps, [this] { itemFailed(); });
        if (const auto description = m_descriptions.find(key);
            description != m_descriptions.end()) {
            item->setDescription(description->second);
        }
        item->apply(data);
        m_items.emplace(key, std::move(item));
        return 1;
    }
    case toolkit::NIM_MODIFY:
        if (it == m_items.end()) {
            return 0;
        }
        it->second->apply(data);
        return 1;
    case toolkit::NIM_DELETE:
        if (it == m_items.end()) {
            return 0;
        }
        m_items.erase(it);
        return 1;
    default:
        return 0;
    }
}

void TrayArea::choiceChanged() {
    if (!m_watch.available() && !m_statusNotifier) {
        return;
    }
    // Both the old side's icons and, for a new host, the old registrations go; the owner's
    // re-add makes them anew.
    m_items.clear();
    m_statusIcons.dropAll();
    m_statusNotifier = m_watch.available();
    announce();
}

void TrayArea::itemFailed() {
    if (!m_statusNotifier) {
        return;
    }
    // Until the watch changes (a new watcher or host may take the items), the icons go to the
    // XEmbed side.
    m_items.clear();
    m_statusNotifier = false;
    announce();
}

void TrayArea::xembedHostAppeared() {
    if (!m_statusNotifier) {
        announce();
    }
}

void TrayArea::announce() {
    m_platform.sendToAllWindows(GtkPlatform::kTaskbarCreated, 0, 0);
}

} // namespace platform::gtk
