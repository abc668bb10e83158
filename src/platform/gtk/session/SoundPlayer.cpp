#include "platform/gtk/session/SoundPlayer.h"

#include "platform/gtk/GObjectPtr.h"

namespace platform::gtk {

namespace {
// playbin's "flags": audio only, so that no video or subtitle branch is ever built.
constexpr guint kPlayAudioOnly = 0x2;
} // namespace

SoundPlayer::~SoundPlayer() {
    stop();
}

bool SoundPlayer::prepare() {
    if (!m_prepared) {
        m_prepared = true;
        m_usable = gst_init_check(nullptr, nullptr, nullptr) == TRUE;
    }
    return m_usable;
}

bool SoundPlayer::play(const std::string& path) {
    stop();
    if (!prepare() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        return false;
    }
    GCharPtr uri(gst_filename_to_uri(path.c_str(), nullptr));
    GstElement* playbin = uri ? gst_element_factory_make("playbin", nullptr) : nullptr;
    if (!playbin) {
        return false;
    }
    m_playbin = GST_ELEMENT(gst_object_ref_sink(playbin));
    g_object_set(m_playbin, "uri", uri.get(), "flags", kPlayAudioOnly, nullptr);
    GstBus* bus = gst_element_get_bus(m_playbin);
    m_busWatch = SourceId(gst_bus_add_watch(bus, &SoundPlayer::onBusMessage, this));
    gst_object_unref(bus);
    // The change to PLAYING completes asynchronously on GStreamer's own threads; a failure
    // (no device, no decoder) arrives later as an error on the bus.
    if (gst_element_set_state(m_playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stop();
        return false;
    }
    return true;
}

void SoundPlayer::stop() {
    m_busWatch.reset();
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
        m_playbin = nullptr;
    }
}

gboolean SoundPlayer::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* player = static_cast<SoundPlayer*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
        // The watch goes with the pipeline; returning G_SOURCE_REMOVE tells GLib the same.
        player->m_busWatch.release();
        player->stop();
        return G_SOURCE_REMOVE;
    default:
        return G_SOURCE_CONTINUE;
    }
}

} // namespace platform::gtk
