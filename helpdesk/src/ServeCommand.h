#pragma once

namespace helpdesk {

struct CommandLine;

// Runs the server until SIGINT or SIGTERM. Standard output gets, in this order:
//   demo agent: demo / PASSWORD          (only on the first start, when there is no agent)
//   listening on http://ADDRESS:PORT/Lumrek/   (https:// with a certificate)
// The request log goes to standard error and ends with one line of totals:
//   stats requests=N connections=N bytes_received=N bytes_sent=N
// Returns the exit status.
int serve(const CommandLine& line);

} // namespace helpdesk
