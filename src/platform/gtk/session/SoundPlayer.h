#pragma once

// sndPlaySoundA's playing, over a GStreamer playbin. A sound starts and the call returns within
// milliseconds, the file plays once, and the pipeline is released when it reaches its end or
// fails. One sound plays at a time: a new one replaces the one that plays. A missing or bad
// file, or no sound device, plays nothing and says nothing; there is no fallback sound.
//
// libcanberra is not used: it blocked the calling thread for half a minute against a sound
// server without its session manager, and could not tell a missing file from a missing device.

#include "platform/gtk/SourceId.h"

#include <gst/gst.h>
#include <string>

namespace platform::gtk {

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Initialises GStreamer. Its first initialisation on a machine builds the plug-in
    // registry, which takes a moment, so the platform calls this once the client is up rather
    // than letting the first alert wait for it. True when GStreamer can be used.
    bool prepare();
    // Starts playing the file at a local path; false when nothing could be started (no such
    // file, no GStreamer). Playing fails quietly later for a file that is no sound.
    bool play(const std::string& path);
    // Stops the sound that plays, if any.
    void stop();

private:
    static gboolean onBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    bool m_prepared = false;
    bool m_usable = false;
    GstElement* m_playbin = nullptr;
    SourceId m_busWatch;
};

} // namespace platform::gtk
