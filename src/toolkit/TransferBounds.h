#pragma once

// The bounds every platform's transfer control puts on one GET, so that no server and no
// network can hold a transfer open for long, while a slow help desk still gets through.
//
// A help desk at peak load, which is exactly when visitors wait, takes several seconds to begin
// its answer; a poll cut before then would silence the alerts when they matter most. So a poll
// whose answer begins within kTransferFirstByteMs and ends within kTransferTotalMs counts, and
// only a server beyond them counts as hung. While a poll runs the request ticks wait (there is
// one transfer at a time), so a hung help desk costs at most one total bound before the next
// poll goes out: the alert for a visitor comes at the latest one total bound and two poll
// cycles after the help desk behaves again.
//
// A transfer that runs into any of them ends as a failed one, with an empty body.

namespace toolkit {

// Connecting (the name lookup included) takes milliseconds on the network the help desk is on;
// this leaves room for a lost SYN, which the system sends again after one second and then after
// two more, and for a slow name server.
inline constexpr long kTransferConnectMs = 5000;
// From the start of the transfer to the first byte of the answer: a help desk under load makes
// the poll's short page within a few seconds; one that has not begun by then is hung.
inline constexpr long kTransferFirstByteMs = 8000;
// Fewer than kTransferLowSpeedBytes bytes a second for kTransferLowSpeedSeconds seconds: a
// server that drips its answer. The poll's answer is at most a few thousand bytes, which any
// working link delivers in one go. Whole seconds, as libcurl counts them; libcurl measures the
// window from the request's start, waiting for the answer included, so the window is at least
// the first-byte bound, or it would cut a slow help desk before its answer began. A drip is
// then cut by the window or by the total bound, whichever comes first.
inline constexpr long kTransferLowSpeedBytes = 100;
inline constexpr long kTransferLowSpeedSeconds = 8;
// The whole transfer, redirects included: a slow answer that began in time has two more
// seconds to end.
inline constexpr long kTransferTotalMs = 10000;
// Redirects followed before the transfer counts as failed; a help desk behind a proxy or a
// move to HTTPS needs one or two.
inline constexpr long kTransferMaxRedirects = 3;

static_assert(kTransferLowSpeedSeconds * 1000 >= kTransferFirstByteMs);
static_assert(kTransferConnectMs <= kTransferFirstByteMs &&
              kTransferFirstByteMs <= kTransferTotalMs);

} // namespace toolkit
