#pragma once

// The messages the client's web process extension sends a view about its frames
// (WebKitUserMessage), and what each carries. Both sides include this header; it names nothing
// of either library.

namespace platform::gtk::webprocess {

// The agent clicked a link that navigates the frame it is in: (ss), the link's address and an
// id of the click, unique in the web process.
inline constexpr char kFrameLinkClicked[] = "orvanekf-frame-link-clicked";
// That click is over: (s), its id. A navigation it started has been asked about by then.
inline constexpr char kFrameLinkDone[] = "orvanekf-frame-link-done";

} // namespace platform::gtk::webprocess
