#pragma once

#include <string>
#include <string_view>

namespace helpdesk {

// Escapes text for HTML element content and quoted attribute values alike.
std::string escapeHtml(std::string_view text);

} // namespace helpdesk
