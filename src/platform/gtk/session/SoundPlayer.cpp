/*
 * Plays one parsed wave file through a chain of libpulse callbacks. play() connects a context, the
 * context's ready state creates the stream, the stream's write requests feed it the samples, and
 * the end of the drain leads to the release. m_written carries the read position in m_sound from
 * one write request to the next. An end that comes from a callback goes through finishLater(),
 * while play() and the destructor call stop() directly.
 */
#include "platform/gtk/session/SoundPlayer.h"

#include "platform/gtk/GObjectPtr.h"

#include <algorithm>
#include <pulse/operation.h>

namespace platform::gtk {

namespace {

// The little-endian formats match samples kept in the file's byte order, so no byte is swapped
// whatever the host's order; S24LE is the packed form of three bytes a sample.
pa_sample_format_t sampleFormat(WaveFile::Encoding encoding) {
    switch (encoding) {
    case WaveFile::Encoding::Unsigned8:
        return PA_SAMPLE_U8;
    case WaveFile::Encoding::Signed16:
        return PA_SAMPLE_S16LE;
    case WaveFile::Encoding::Signed24:
        return PA_SAMPLE_S24LE;
    case WaveFile::Encoding::Signed32:
        return PA_SAMPLE_S32LE;
    case WaveFile::Encoding::Float32:
        return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

} // namespace

SoundPlayer::~SoundPlayer() {
    // The callbacks and the idle source hold this object as a bare pointer, so they are cut off
    // before it goes.
    stop();
}

bool SoundPlayer::play(const std::string& path) {
    stop();
    gchar* contents = nullptr;
    gsize length = 0;
    // Testing for a regular file first keeps a folder or a named pipe from being read; a pipe
    // could block the GUI thread.
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ||
        !g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        return false;
    }
    GCharPtr owned(contents);
    // The length is passed along because wave data holds zero bytes, which would end a C string
    // early.
    auto sound = WaveFile::parse(std::string(contents, length));
    if (!sound) {
        return true;
    }
    m_sound = std::move(*sound);
    m_written = 0;
    m_loop = pa_glib_mainloop_new(nullptr);
    m_context = pa_context_new(pa_glib_mainloop_get_api(m_loop), "Orvanekf");
    if (!m_context) {
        stop();
        return true;
    }
    pa_context_set_state_callback(m_context, &SoundPlayer::onContextState, this);
    // No autospawn: starting a sound server is the session's business, and spawning one would
    // wait on it. Without a server the connection fails here or in the loop, quietly.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // This is outside libpulse's callbacks, so the release can be immediate; it also drops a
        // finish that the state callback queued while connecting.
        stop();
    }
    return true;
}

void SoundPlayer::stop() {
    // A release still queued for the old sound would otherwise stop the one that play() starts
    // next.
    m_finish.reset();
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        // Disconnecting moves the context to TERMINATED at once; with the callback still set, that
        // would queue another finish in the middle of the release.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    // The loop goes last, since the stream and the context work through its API until they are
    // released.
    if (m_loop) {
        pa_glib_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    m_sound = WaveFile{};
}

void SoundPlayer::onContextState(pa_context* context, void* self) {
    auto* player = static_cast<SoundPlayer*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        player->connectStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        player->finishLater();
        break;
    default:
        break;
    }
}

void SoundPlayer::connectStream() {
    pa_sample_spec spec{};
    spec.format = sampleFormat(m_sound.encoding);
    spec.rate = m_sound.rate;
    spec.channels = m_sound.channels;
    m_stream = pa_stream_new(m_context, "Alert", &spec, nullptr);
    // A null stream means libpulse did not accept the sample spec or could not make the stream;
    // this runs inside the context's callback, so the release is put off.
    if (!m_stream) {
        finishLater();
        return;
    }
    // Both callbacks are set before connecting, so that no state change or first write request is
    // missed.
    pa_stream_set_state_callback(m_stream, &SoundPlayer::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &SoundPlayer::onWritable, this);
    // No device named: the server plays it on its default output, and moves it along when
    // the default changes.
    if (pa_stream_connect_playback(m_stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr) < 0) {
        finishLater();
    }
}

void SoundPlayer::onStreamState(pa_stream* stream, void* self) {
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        static_cast<SoundPlayer*>(self)->finishLater();
        break;
    default:
        break;
    }
}

void SoundPlayer::onWritable(pa_stream* stream, size_t bytes, void* self) {
    auto* player = static_cast<SoundPlayer*>(self);
    const std::string& samples = player->m_sound.samples;
    // A request may still come once everything is written; without this the count would be zero
    // and the drain asked for again.
    if (player->m_written >= samples.size()) {
        return;
    }
    // The server's request is an upper limit: for 10000 bytes of samples and requests of 4096, the
    // writes are 4096, 4096 and 1808.
    const std::size_t count = std::min(bytes, samples.size() - player->m_written);
    // libpulse copies the bytes (no free callback), so the sound's buffer stays the player's.
    if (pa_stream_write(stream, samples.data() + player->m_written, count, nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
        player->finishLater();
        return;
    }
    player->m_written += count;
    if (player->m_written == samples.size()) {
        // Draining also starts a sound shorter than the server's start-up buffer.
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_operation* drain = pa_stream_drain(stream, &SoundPlayer::onDrained, self)) {
            // Giving up this reference does not cancel the drain; onDrained still runs.
            pa_operation_unref(drain);
        } else {
            player->finishLater();
        }
    }
}

void SoundPlayer::onDrained(pa_stream*, int, void* self) {
    // The success flag is not looked at, as a failed drain ends the sound just the same.
    static_cast<SoundPlayer*>(self)->finishLater();
}

void SoundPlayer::finishLater() {
    // Several callbacks can report an end before the loop turns, for instance the stream and then
    // its context; one release serves them all.
    if (m_finish) {
        return;
    }
    m_finish = SourceId(g_idle_add(
        [](gpointer self) {
            auto* player = static_cast<SoundPlayer*>(self);
            // GLib removes the source itself on G_SOURCE_REMOVE, so the id is given up before
            // stop() resets m_finish; otherwise the source would be removed twice.
            player->m_finish.release();
            player->stop();
            return G_SOURCE_REMOVE;
        },
        this));
}

} // namespace platform::gtk
