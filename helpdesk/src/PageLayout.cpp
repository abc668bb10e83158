/*
 * Supplies the HTML pieces that the pages share: the document frame with its style sheet, hidden
 * form fields, the error line, times and the message list. The helpers return finished markup with
 * the texts handed to them escaped, and pages join these strings into a body. renderPage then
 * inserts that body as it is, so escaping has to be done before it gets there.
 */
#include "PageLayout.h"

#include "Html.h"

#include <ctime>

namespace helpdesk {

namespace {

// The pre-wrap rule is what makes line breaks in messages visible, as renderMessages adds no <br>
// for them.
constexpr std::string_view kStyle = R"css(
* { box-sizing: border-box; }
body { margin: 6px; font: 13px/1.4 "Microsoft YaHei", "WenQuanYi Micro Hei", sans-serif;
       color: #222; background: #f6f8fa; }
h1 { font-size: 15px; margin: 0 0 6px; }
h2 { font-size: 13px; margin: 8px 0 4px; }
p { margin: 4px 0; }
a { color: #0b5cad; }
form { margin: 4px 0; }
input[type=text], input[type=password], textarea { width: 100%; padding: 2px 4px;
       font: inherit; border: 1px solid #999; }
textarea { height: 4.5em; resize: vertical; }
button { font: inherit; padding: 2px 12px; margin-top: 4px; }
table.form { width: 100%; border-collapse: collapse; }
table.form td { padding: 2px 0; vertical-align: middle; }
table.form td.label { width: 4.5em; white-space: nowrap; }
.error { color: #b00020; }
.notice { color: #14692c; }
.muted { color: #666; }
ul.list { list-style: none; padding: 0; margin: 0; }
ul.list li { background: #fff; border: 1px solid #ddd; padding: 4px; margin-bottom: 4px; }
.msg { background: #fff; border: 1px solid #ddd; padding: 3px 5px; margin-bottom: 4px; }
.msg.agent { background: #eef5ff; }
.msg .text, .snippet { white-space: pre-wrap; overflow-wrap: anywhere; }
.who { font-weight: bold; }
)css";

} // namespace

std::string renderPage(const PageFrame& frame) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // Zero, the default of PageFrame, leaves the page without a reload.
    if (frame.refreshSeconds > 0) {
        html += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(frame.refreshSeconds) +
                "\">\n";
    }
    html += "<title>" + escapeHtml(frame.title) + "</title>\n<style>" + std::string(kStyle) +
            "</style>\n</head>\n<body>\n" + frame.body + "</body>\n</html>\n";
    return html;
}

std::string hiddenField(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + escapeHtml(name) + "\" value=\"" + escapeHtml(value) +
           "\">\n";
}

// An empty error yields no markup at all, so pages can add the result unconditionally.
std::string errorLine(std::string_view error) {
    return error.empty() ? std::string() : "<p class=\"error\">" + escapeHtml(error) + "</p>\n";
}

// Gives month, day and minute in the server's local time zone, without the year, for instance
// "03-07 14:05". These 11 characters and the terminator fit easily into the buffer.
std::string formatTime(std::int64_t unixSeconds) {
    const auto time = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // localtime_r fills a local struct; plain localtime shares one static buffer between threads.
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M", &local);
    return text;
}

std::string renderMessages(const std::vector<ChatMessage>& messages, std::string_view viewerLabel) {
    std::string html;
    for (const auto& message : messages) {
        std::string who;
        if (message.fromAgent) {
            who = "客服 " + message.author;
        } else {
            // The label replaces the name only on the visitor's messages; an agent's always carry
            // the author.
            who = viewerLabel.empty() ? message.author : std::string(viewerLabel);
        }
        html += std::string("<div class=\"msg ") + (message.fromAgent ? "agent" : "visitor") +
                "\"><span class=\"who\">" + escapeHtml(who) + "</span> <span class=\"muted\">" +
                formatTime(message.createdAt) + "</span>\n<div class=\"text\">" +
                escapeHtml(message.body) + "</div></div>\n";
    }
    return html;
}

} // namespace helpdesk
