#pragma once

// The web views of the process as one family: every view after the first is created related to
// the eldest view still alive (WebKit's related-view), so all of them share one web process,
// its memory caches and its JavaScript heap. The login window's view lives for the whole run,
// so the console's view, created anew at each opening after a close, joins that same process.
// Both show pages of the one help desk with the one login, and a second web process would only
// double what they hold.
//
// When the shared web process ends (a crash, or its memory limit), every view of the family
// reports it. The family writes one line to stderr and, once every view has reported, asks each
// to load its page again, eldest first, so that the new process is shared again; the tray and
// the poll live in the client's own process and go on meanwhile. On a busy machine the reports
// can come turns of the main loop apart: a view that loaded its page before the last report
// came was put into a process of its own. A view that never reports (one whose process was
// never started) holds the others up for kStragglerMs at most.
//
// Contract: UI thread only. The platform owns the family; each view registers itself when it
// is made and leaves before it is destroyed, so the family never holds a dangling view.

#include "platform/gtk/SourceId.h"

#include <gtk/gtk.h>
#include <vector>
#include <webkit2/webkit2.h>

namespace platform::gtk {

class RelatedViews {
public:
    // What a view of the family must be able to do after its web process ended.
    class Member {
    public:
        virtual void loadPageAgain() = 0;

    protected:
        ~Member() = default;
    };

    RelatedViews() = default;
    RelatedViews(const RelatedViews&) = delete;
    RelatedViews& operator=(const RelatedViews&) = delete;

    // A new web view (a floating reference) for the member, related to the eldest member's
    // view, or in the shared web context with the client's settings when there is none.
    GtkWidget* join(Member& member);
    void leave(Member& member);
    // Called from a member view's web-process-terminated signal.
    void processEnded(Member& member, WebKitWebProcessTerminationReason reason);

private:
    static gboolean onReloadTime(gpointer self);
    // Schedules the reload once every view of the family has reported its process ended.
    void reloadOnceAllReported();

    struct Entry {
        Member* member;
        WebKitWebView* view;
    };
    std::vector<Entry> m_members;
    // How long the views that reported wait for the others before they load again all the same.
    static constexpr guint kStragglerMs = 2000;

    std::vector<Member*> m_lost;
    SourceId m_reload;
    bool m_reloadScheduled = false; // m_reload is the reload itself, not the wait for stragglers
};

} // namespace platform::gtk
