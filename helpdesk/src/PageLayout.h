#pragma once

#include "ChatStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpdesk {

struct PageFrame {
    std::string title;
    std::string body;
    int refreshSeconds = 0;
};

// The document around a page's body, with a style sheet that fits pages into the client's login
// window (324 x 224 pixels) as well as its console.
std::string renderPage(const PageFrame& frame);

std::string hiddenField(std::string_view name, std::string_view value);
std::string errorLine(std::string_view error);
std::string formatTime(std::int64_t unixSeconds);
// A message list; whoever wrote a message is named, the visitor's own ones as viewerLabel when
// that is not empty.
std::string renderMessages(const std::vector<ChatMessage>& messages, std::string_view viewerLabel);

} // namespace helpdesk
