#include "FrameScripts.h"

#include <string>

// Sound from frames of other sites only on the agent's click. WebKit takes the autoplay policy
// for a whole page from its top document (a policy given with a frame's navigation is ignored),
// so when the help desk's own page is let play its chime without a click, a frame of another
// site inside it may as well. These scripts give such a frame the rule a browser gives a page:
// audible playback starts only while the frame has the agent's activation (a click or key in
// that frame, as navigator.userActivation tells it). The help desk's own frames are the top's
// origin and keep their sound; where the top is not the help desk's, WebKit's own rule already
// holds for every frame.
//
// Two scripts: one in the page's own script world, which refuses play() of any media element
// (one out of the document too) and starts Web Audio suspended; one in the client's world, which
// the page's scripts cannot change, and which pauses every media element in the document that
// starts or turns its sound on without the agent. A page that works at it can still get around
// the first (from a realm the scripts do not reach); the second holds for the elements in its
// document.

namespace platform::gtk::webprocess {

namespace {

// Both scripts begin alike: a frame of the top's origin is left alone. Reading a cross-origin
// top's location throws.
constexpr char kOtherSitesFramesOnly[] = R"js(
    let sameOrigin = false;
    try {
        sameOrigin = top.location.origin === self.origin;
    } catch (e) {
    }
    if (sameOrigin) {
        return;
    }
    const clicked = () => navigator.userActivation.isActive;
    const audible = media => !media.muted && media.volume > 0;
)js";

// In the page's world, before any of its scripts: the originals are kept here, where the page
// cannot reach them. The refusal is the one WebKit gives a page that may not play.
constexpr char kPageScript[] = R"js(
    const media = HTMLMediaElement.prototype;
    const play = media.play;
    const pause = media.pause;
    const refusal = () => new DOMException('Sound in this frame waits for a click',
                                           'NotAllowedError');
    media.play = function () {
        return audible(this) && !clicked() ? Promise.reject(refusal()) : play.call(this);
    };
    for (const name of ['muted', 'volume']) {
        const property = Object.getOwnPropertyDescriptor(media, name);
        Object.defineProperty(media, name, {
            ...property,
            set(value) {
                property.set.call(this, value);
                if (!this.paused && audible(this) && !clicked()) {
                    pause.call(this);
                }
            },
        });
    }
    const Context = window.AudioContext;
    if (Context) {
        const resume = Context.prototype.resume;
        const suspend = Context.prototype.suspend;
        Context.prototype.resume = function () {
            return clicked() ? resume.call(this) : Promise.reject(refusal());
        };
        window.AudioContext = new Proxy(Context, {
            construct(target, args, newTarget) {
                const context = Reflect.construct(target, args, newTarget);
                if (!clicked()) {
                    suspend.call(context);
                }
                return context;
            },
        });
    }
)js";

// In the client's world: the capture phase at the window sees every media element of the
// document start playing or change its volume, first.
constexpr char kWorldScript[] = R"js(
    const check = event => {
        const media = event.target;
        if (media instanceof HTMLMediaElement && !media.paused && audible(media) && !clicked()) {
            media.pause();
        }
    };
    addEventListener('play', check, true);
    addEventListener('volumechange', check, true);
)js";

void run(WebKitFrame* frame, WebKitScriptWorld* world, const char* body) {
    const std::string whole = std::string("(() => {") + kOtherSitesFramesOnly + body + "})();";
    runInFrame(frame, world, whole.c_str());
}

} // namespace

void guardFrameSound(WebKitFrame* frame) {
    run(frame, webkit_script_world_get_default(), kPageScript);
    run(frame, clientWorld(), kWorldScript);
}

} // namespace platform::gtk::webprocess
