#include "platform/gtk/web/FrameSound.h"

#include <string>

namespace platform::gtk {

namespace {

// The script world of the client's own scripts (FrameLinks runs there too).
constexpr char kWorld[] = "orvanekf";

// Both scripts begin alike: the top itself, and a frame of the top's origin, are left alone.
// Reading a cross-origin top's location throws.
constexpr char kOtherSitesFramesOnly[] = R"js(
    let sameOrigin = window.top === window;
    try {
        sameOrigin = sameOrigin || top.location.origin === self.origin;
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

// The script's body runs in a function of its own, after the test of the frame's origin.
void addScript(WebKitUserContentManager* manager, const char* body, const char* world) {
    const std::string whole = std::string("(() => {") + kOtherSitesFramesOnly + body + "})();";
    const char* source = whole.c_str();
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace

void guardFrameSound(WebKitUserContentManager* manager) {
    addScript(manager, kPageScript, nullptr);
    addScript(manager, kWorldScript, kWorld);
}

} // namespace platform::gtk
