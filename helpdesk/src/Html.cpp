/*
 * Replaces the five HTML-special characters byte by byte, which keeps UTF-8 whole because no byte
 * of a multi-byte character equals an ASCII one; text escaped twice shows its entities literally.
 */
#include "Html.h"

namespace helpdesk {

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace helpdesk
