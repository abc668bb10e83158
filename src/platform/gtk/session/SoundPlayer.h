#pragma once

// sndPlaySoundA's playing, straight to the sound server (PulseAudio, or PipeWire through its
// PulseAudio service) in the GLib main loop. Called on the GUI thread only; the player owns its
// connection and stream. A sound starts and the call returns at once: the connection, the
// stream and every write happen later in the main loop, never waiting on the server. The file
// plays once on the default output device; the connection is dropped when it has been played
// or fails, so that nothing of the sound stays with the client between alerts. One sound plays
// at a time: a new one replaces the one that plays. A missing file is refused; a file that is
// no sound, or no sound server, plays nothing and says nothing; there is no fallback sound.
//
// A media framework (a GStreamer playbin) did the same before, and kept its plug-ins, registry
// and threads in the client for the rest of the day after the first alert, for a second of
// sound. libcanberra is not used: it blocked the calling thread for half a minute against a
// sound server without its session manager, and could not tell a missing file from a missing
// device.

#include "platform/gtk/SourceId.h"
#include "platform/gtk/session/WaveFile.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/stream.h>
#include <string>

namespace platform::gtk {

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts playing the file at a local path; false when there is no such file. A file that
    // is no sound plays nothing.
    bool play(const std::string& path);
    // Stops the sound that plays, if any.
    void stop();

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    void connectStream();
    // Ends the sound from inside one of the server's callbacks: libpulse's objects are not
    // freed under their own callbacks, so the release waits for the loop's next turn.
    void finishLater();

    WaveFile m_sound;
    std::size_t m_written = 0;
    pa_glib_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    SourceId m_finish;
};

} // namespace platform::gtk
