/*
 * Sizes every exchange passed to record() and, when a stream is given, writes a line for it. The
 * wire sizes are added up from the parts of the parsed request and response, then go into atomic
 * counters that totals() reads without the mutex. The log line is built from escaped text before
 * the lock is taken, so the mutex covers only the write to the shared stream.
 */
#include "RequestLog.h"

#include <httplib.h>

namespace helpdesk {

namespace {

constexpr std::size_t kLoggedTargetLimit = 200;

// Only the length of the phrase is used, by responseWireSize(). A status that is not listed counts
// with the 21 characters of the default.
std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 417:
        return "Expectation Failed";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    default:
        return "Internal Server Error";
    }
}

// The space is escaped too, which keeps the space-separated fields of a log line apart; a line
// feed becomes %0A. A percent sign passes unchanged, so an already encoded target is not encoded
// twice.
void appendPrintable(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

// cpp-httplib files the peer's and its own address among the request headers; they were never
// sent.
bool isAddedByServer(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

// The two twos are the colon with its space and the CRLF that ends the header. With fromRequest
// false, no name is left out.
std::size_t headersSize(const httplib::Headers& headers, bool fromRequest) {
    std::size_t size = 0;
    for (const auto& [name, value] : headers) {
        if (!fromRequest || !isAddedByServer(name)) {
            size += name.size() + 2 + value.size() + 2;
        }
    }
    return size;
}

// A response to HEAD can hold a body in memory, but HTTP sends only its headers.
std::size_t bodyBytesSent(const httplib::Request& request, const httplib::Response& response) {
    return request.method == "HEAD" ? 0 : response.body.size();
}

} // namespace

std::string loggedTarget(std::string_view target) {
    const auto question = target.find('?');
    std::string out;
    appendPrintable(out, target.substr(0, question));
    if (question != std::string_view::npos) {
        out += '?';
        auto query = target.substr(question + 1);
        bool first = true;
        // For example /a?x=1&y becomes /a?x=&y=, since a name gets its equals sign whether or not
        // a value came with it. An empty query still passes through once, so /a? becomes /a?=.
        while (true) {
            const auto amp = query.find('&');
            const auto pair = query.substr(0, amp);
            if (!first) {
                out += '&';
            }
            first = false;
            appendPrintable(out, pair.substr(0, pair.find('=')));
            out += '=';
            if (amp == std::string_view::npos) {
                break;
            }
            query.remove_prefix(amp + 1);
        }
    }
    // The limit applies after escaping and the dots come on top, so the longest result has 203
    // characters. The cut can fall inside a %XX escape.
    if (out.size() > kLoggedTargetLimit) {
        out.resize(kLoggedTargetLimit);
        out += "...";
    }
    return out;
}

std::size_t responseWireSize(const httplib::Request& request, const httplib::Response& response) {
    // The 9 covers "HTTP/1.1" and the space after it: status 200 gives 9 + 3 + 1 + 2 + 2 = 17
    // bytes.
    const auto statusLine =
        9 + std::to_string(response.status).size() + 1 + reasonPhrase(response.status).size() + 2;
    return statusLine + headersSize(response.headers, false) + 2 + bodyBytesSent(request, response);
}

std::size_t requestWireSize(const httplib::Request& request) {
    const auto requestLine =
        request.method.size() + 1 + request.target.size() + 1 + request.version.size() + 2;
    std::size_t body = request.body.size();
    // When no body is held in the request, the length the client declared stands in for it.
    if (body == 0 && request.has_header("Content-Length")) {
        body = request.get_header_value<std::uint64_t>("Content-Length");
    }
    return requestLine + headersSize(request.headers, true) + 2 + body;
}

RequestLog::RequestLog(std::ostream* out) : m_out(out) {}

void RequestLog::record(const httplib::Request& request, const httplib::Response& response,
                        std::uint64_t connection) {
    const auto sent = responseWireSize(request, response);
    ++m_requests;
    m_bytesReceived += requestWireSize(request);
    m_bytesSent += sent;
    if (m_out == nullptr) {
        return;
    }
    std::string line;
    appendPrintable(line, request.method);
    line += ' ' + loggedTarget(request.target) + ' ' + std::to_string(response.status) + ' ' +
            std::to_string(bodyBytesSent(request, response)) + " sent=" + std::to_string(sent) +
            " conn=" + std::to_string(connection) + '\n';
    std::lock_guard lock(m_mutex);
    *m_out << line << std::flush;
}

RequestTotals RequestLog::totals() const {
    return {m_requests.load(), m_bytesReceived.load(), m_bytesSent.load()};
}

} // namespace helpdesk
