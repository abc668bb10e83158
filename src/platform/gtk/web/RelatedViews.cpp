#include "platform/gtk/web/RelatedViews.h"

#include "platform/gtk/web/DownloadPolicy.h"
#include "platform/gtk/web/FrameLinks.h"
#include "platform/gtk/web/WebData.h"
#include "platform/gtk/web/WebSettings.h"

#include <algorithm>
#include <cstdio>

namespace platform::gtk {

namespace {

const char* whyItEnded(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "it went over its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "it was ended";
    }
    return "for an unknown reason";
}

} // namespace

GtkWidget* RelatedViews::relatedTo(WebKitWebView* opener) {
    // As webkit_web_view_new_with_related_view() does it, with the opener's settings and content
    // manager.
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                webkit_web_view_get_settings(opener), "user-content-manager",
                                webkit_web_view_get_user_content_manager(opener), nullptr));
    downloadWhatCannotBeShown(WEBKIT_WEB_VIEW(view));
    listenToFrameLinks(WEBKIT_WEB_VIEW(view));
    return view;
}

GtkWidget* RelatedViews::join(Member& member) {
    GtkWidget* view = nullptr;
    if (m_offered) {
        // Made by relatedTo(); the opener's page has committed in the family's process already.
        view = std::exchange(m_offered, nullptr);
    } else if (m_members.empty()) {
        const GObjectPtr<WebKitSettings> settings = makeWebSettings();
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedWebContext(),
                                       "settings", settings.get(), nullptr));
        downloadWhatCannotBeShown(WEBKIT_WEB_VIEW(view));
        listenToFrameLinks(WEBKIT_WEB_VIEW(view));
    } else {
        // A related view takes the eldest view's web context with its web process.
        view = relatedTo(m_members.front().view);
    }
    m_members.push_back({&member, WEBKIT_WEB_VIEW(view)});
    return view;
}

void RelatedViews::leave(Member& member) {
    std::erase_if(m_members, [&](const Entry& entry) { return entry.member == &member; });
    std::erase_if(m_waiting, [&](const WaitingLoad& load) { return load.member == &member; });
    if (m_members.empty()) {
        // A view made after the last one went starts a process of its own.
        m_processRuns = false;
    }
    if (m_pioneer == &member) {
        m_pioneer = nullptr;
        startWaitingLoadsSoon();
    }
    std::erase(m_lost, &member);
    if (m_lost.empty()) {
        m_reload.reset();
        m_reloadScheduled = false;
    } else {
        reloadOnceAllReported();
    }
}

void RelatedViews::load(Member& member, std::function<void()> start) {
    std::erase_if(m_waiting, [&](const WaitingLoad& load) { return load.member == &member; });
    if (!m_processRuns && m_pioneer != nullptr && m_pioneer != &member) {
        m_waiting.push_back({&member, std::move(start)});
        return;
    }
    if (!m_processRuns) {
        m_pioneer = &member;
    }
    start();
}

void RelatedViews::loadCommitted(Member& member) {
    m_processRuns = true;
    if (m_pioneer == &member) {
        m_pioneer = nullptr;
        startWaitingLoadsSoon();
    }
}

void RelatedViews::loadFailed(Member& member) {
    // A first load that failed may have left no process running: the next waiting load is
    // then the first in its turn.
    if (m_pioneer == &member) {
        m_pioneer = nullptr;
        startWaitingLoadsSoon();
    }
}

void RelatedViews::startWaitingLoadsSoon() {
    if (!m_waiting.empty() && !m_startWaiting) {
        m_startWaiting = SourceId(g_idle_add(&RelatedViews::onStartWaiting, this));
    }
}

gboolean RelatedViews::onStartWaiting(gpointer self) {
    auto* family = static_cast<RelatedViews*>(self);
    family->m_startWaiting.release();
    family->startWaitingLoads();
    return G_SOURCE_REMOVE;
}

void RelatedViews::startWaitingLoads() {
    std::vector<WaitingLoad> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (WaitingLoad& next : waiting) {
        load(*next.member, std::move(next.start));
    }
}

void RelatedViews::processEnded(Member& member, WebKitWebProcessTerminationReason reason) {
    // The loads that the views make from now on go into a new process, which starts with the
    // first of them.
    m_processRuns = false;
    m_pioneer = nullptr;
    const bool first = m_lost.empty();
    if (std::find(m_lost.begin(), m_lost.end(), &member) == m_lost.end()) {
        m_lost.push_back(&member);
    }
    if (first) {
        // One line for one ended process, however many views it served.
        std::fprintf(stderr, "Orvanekf: the web process ended (%s); loading its pages again\n",
                     whyItEnded(reason));
        m_log(std::string("web process ended (") + whyItEnded(reason) + ")");
        m_reload = SourceId(g_timeout_add(kStragglerMs, &RelatedViews::onReloadTime, this));
        m_reloadScheduled = false;
    }
    reloadOnceAllReported();
}

void RelatedViews::reloadOnceAllReported() {
    if (m_reloadScheduled || m_lost.size() < m_members.size()) {
        return;
    }
    // From an idle source, so that no view loads a page from inside WebKit's own signal.
    m_reload = SourceId(g_idle_add(&RelatedViews::onReloadTime, this));
    m_reloadScheduled = true;
}

gboolean RelatedViews::onReloadTime(gpointer self) {
    auto* family = static_cast<RelatedViews*>(self);
    family->m_reload.release();
    // In the members' order, eldest first, so that the relaunched process is the eldest
    // view's and the others follow it there.
    std::vector<Member*> lost;
    for (const Entry& entry : family->m_members) {
        if (std::find(family->m_lost.begin(), family->m_lost.end(), entry.member) !=
            family->m_lost.end()) {
            lost.push_back(entry.member);
        }
    }
    family->m_lost.clear();
    family->m_reloadScheduled = false;
    family->m_log("web process ended: " + std::to_string(lost.size()) +
                  (lost.size() == 1 ? " page loads again" : " pages load again"));
    for (Member* member : lost) {
        member->loadPageAgain();
    }
    return G_SOURCE_REMOVE;
}

} // namespace platform::gtk
