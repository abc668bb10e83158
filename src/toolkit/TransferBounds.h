#pragma once

// The bounds every platform's transfer control puts on one GET, so that no server and no
// network can hold a transfer open for long. The client polls every three seconds with one
// transfer at a time: a transfer that never ended would silence the alerts for good, and one
// that ran for many cycles would delay the alert of the next visitor by as many. Each bound is
// therefore below one cycle, and a transfer that hits one costs at most that one cycle.
//
// A transfer that runs into any of them ends as a failed one, with an empty body.

namespace toolkit {

// Connecting takes milliseconds on the local network the help desk is on; this leaves room for
// one lost SYN, which the system sends again after a second.
inline constexpr long kTransferConnectMs = 1500;
// From the start of the transfer to the first byte of the answer: the poll's answer is a short
// page the help desk makes at once, so a server that has not begun to answer by then is hung
// or overloaded.
inline constexpr long kTransferFirstByteMs = 2000;
// Fewer than kTransferLowSpeedBytes bytes a second for kTransferLowSpeedSeconds seconds: a
// server that drips its answer. The poll's answer is at most a few thousand bytes, which any
// working link delivers in one go. Whole seconds, as libcurl counts them.
inline constexpr long kTransferLowSpeedBytes = 100;
inline constexpr long kTransferLowSpeedSeconds = 2;
// The whole transfer, redirects included: it is over before the next request tick could come.
inline constexpr long kTransferTotalMs = 2500;
// Redirects followed before the transfer counts as failed; a help desk behind a proxy or a
// move to HTTPS needs one or two.
inline constexpr long kTransferMaxRedirects = 3;

} // namespace toolkit
