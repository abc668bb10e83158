#pragma once

// The web views of the process as one family: every view after the first is created related to
// the eldest view still alive (WebKit's related-view), so all of them share one web process,
// its memory caches and its JavaScript heap. The login window's view lives for the whole run,
// so the console's view, created anew at each opening after a close, joins that same process.
// Both show pages of the one help desk with the one login, and a second web process would only
// double what they hold.
//
// The first load into a web process that is not running yet goes alone: the family's other
// loads wait until it has committed its page or failed. Two first loads at once into a web
// process that is still starting can make WebKit kill that process itself and start each view
// again in a process of its own, with no signal to the client; a view whose first page was on
// its way is then left blank for good. It was seen on a loaded machine only, where the process
// is still starting when the second load comes: at the first start, when both views load at
// once, and when the views load their pages again after a crash.
//
// When the shared web process ends (a crash, or its memory limit), every view of the family
// reports it. The family writes one line to stderr and one into the support log and, once every
// view has reported, asks each to load its page again (a second line in the log), eldest first, so
// that the new process is shared again; the tray and the poll live in the client's own process and
// go on meanwhile. On a busy machine the reports can come turns of the main loop apart: a view that
// loaded its page before the last report came was put into a process of its own. A view that never
// reports (one whose process was never started) holds the others up for kStragglerMs at most.
//
// Contract: UI thread only. The platform owns the family; each view registers itself when it
// is made and leaves before it is destroyed, so the family never holds a dangling view.

#include "platform/gtk/SourceId.h"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <utility>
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

    using LogLine = std::function<void(const std::string& line)>;

    explicit RelatedViews(LogLine log) : m_log(std::move(log)) {}
    RelatedViews(const RelatedViews&) = delete;
    RelatedViews& operator=(const RelatedViews&) = delete;

    // A new web view (a floating reference) for the member, related to the eldest member's
    // view, or in the shared web context with the client's settings when there is none; or the
    // view offered for it (offer()), which is already on its way to its page.
    GtkWidget* join(Member& member);
    // A view not yet of any member, related to `opener`, as WebKit wants the answer to a page's
    // request for a new window (its `create` signal); a floating reference.
    GtkWidget* relatedTo(WebKitWebView* opener);
    // While a view of relatedTo() waits for its window: the next join() takes it instead of
    // making a new one. withdraw() ends the offer; true when nobody took it.
    void offer(GtkWidget* view) { m_offered = view; }
    bool withdraw() { return std::exchange(m_offered, nullptr) != nullptr; }
    void leave(Member& member);

    // Starts a load of the member's view now, or once the first load into a starting web
    // process has committed or failed. A later load of the same member replaces one that
    // still waits.
    void load(Member& member, std::function<void()> start);
    // Called from a member view's load-changed signal (committed) and its load-failed signal.
    void loadCommitted(Member& member);
    void loadFailed(Member& member);
    // Called from a member view's web-process-terminated signal.
    void processEnded(Member& member, WebKitWebProcessTerminationReason reason);

private:
    static gboolean onReloadTime(gpointer self);
    static gboolean onStartWaiting(gpointer self);
    // Schedules the reload once every view of the family has reported its process ended.
    void reloadOnceAllReported();
    // Starts the waiting loads: the first of them becomes the next pioneer if the process is
    // still not known to run. The ...Soon form does it from an idle source, as the reload: no
    // view loads a page from inside WebKit's own signal.
    void startWaitingLoads();
    void startWaitingLoadsSoon();

    struct Entry {
        Member* member;
        WebKitWebView* view;
    };
    LogLine m_log;
    std::vector<Entry> m_members;
    GtkWidget* m_offered = nullptr;
    // How long the views that reported wait for the others before they load again all the same.
    static constexpr guint kStragglerMs = 2000;

    std::vector<Member*> m_lost;
    SourceId m_reload;
    bool m_reloadScheduled = false; // m_reload is the reload itself, not the wait for stragglers

    struct WaitingLoad {
        Member* member;
        std::function<void()> start;
    };
    // Whether a page has committed in the family's current web process.
    bool m_processRuns = false;
    // The member whose load is the first into a process not known to run yet.
    Member* m_pioneer = nullptr;
    std::vector<WaitingLoad> m_waiting;
    SourceId m_startWaiting;
};

} // namespace platform::gtk
