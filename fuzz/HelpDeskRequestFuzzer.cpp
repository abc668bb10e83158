// The stand-in help desk's handling of request input on arbitrary bytes: the Cookie header and
// the session tokens in it, the form fields' checks and their UTF-8 rules (held against a strict
// decoder), the form tokens, the request target as it is logged (never a query value), and the
// HTML escaping of what a page shows.

#include "Check.h"
#include "CookieTokens.h"
#include "Cookies.h"
#include "CsrfGuard.h"
#include "FormInput.h"
#include "Html.h"
#include "Paths.h"
#include "RequestLog.h"
#include "Tokens.h"
#include "Utf8.h"
#include "Utf8Oracle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <httplib.h>
#include <string>

namespace helpdesk::test {
namespace {

using fuzz::check;

void checkCookies(FuzzedDataProvider& input) {
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string header = input.ConsumeRandomLengthString(400);
    if (const auto value = cookieValue(header, name)) {
        // The value must stand in the header as it is, so cookieValue may cut it out but not
        // decode or alter it.
        check(header.find(*value) != std::string::npos);
    }
    // Our own cookie first in the header wins over whatever follows it.
    const std::string token = randomToken();
    const std::string ours = std::string(kSessionCookie) + "=" + token + "; " + header;
    check(cookieValue(ours, kSessionCookie) == token);

    httplib::Request request;
    // With no Cookie header the loop below never sets seen, so any token that cookieToken claims
    // to have found fails the check. Several headers are kept side by side, since the header map
    // allows repeated names.
    const auto headers = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < headers; ++i) {
        request.headers.emplace("Cookie", input.ConsumeRandomLengthString(200));
    }
    if (const auto found = cookieToken(request, kSessionCookie)) {
        // A found token must be well formed and must also be what cookieValue reads from at least
        // one of the headers, so it can't be pieced together from two.
        check(isWellFormedToken(*found));
        bool seen = false;
        for (std::size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
            seen = seen ||
                   cookieValue(request.get_header_value("Cookie", i), kSessionCookie) == *found;
        }
        check(seen);
    }
}

// Works out the expected verdict on its own and compares. The order matters: blank comes before
// malformed, and malformed before too long. A lone tab is therefore Missing even under a
// single-line rule, where a tab within text is Malformed.
void checkField(const std::string& value, FieldRule rule) {
    const auto strict = fuzz::strictCodePoints(value);
    check(isValidUtf8(value) == strict.has_value());
    // The qualifier is needed because this function has the same name as the one it tests.
    const FieldProblem problem = helpdesk::checkField(value, rule);
    const bool blank = value.find_first_not_of(" \t\r\n") == std::string::npos;
    const bool control = std::any_of(value.begin(), value.end(), [&](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without the cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = rule.multiline && (c == '\n' || c == '\r' || c == '\t');
        return !allowed && (byte < 0x20 || byte == 0x7F);
    });
    if (blank) {
        check(problem == FieldProblem::Missing);
    } else if (!strict || control) {
        check(problem == FieldProblem::Malformed);
    } else {
        // Length is counted in code points, not bytes, and a value of exactly maxCharacters still
        // passes.
        check(problem ==
              (strict->size() > rule.maxCharacters ? FieldProblem::TooLong : FieldProblem::None));
    }
    if (strict) {
        check(codePointCount(value) == strict->size());
        // Covers the empty head, one character, the rule's limit and the whole value. For a
        // two-byte "é", n = 1 must give both bytes: half a character would fail the strict
        // decoder.
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, rule.maxCharacters, strict->size()}) {
            const auto head = firstCodePoints(value, n);
            check(value.starts_with(head));
            const auto headPoints = fuzz::strictCodePoints(head);
            check(headPoints && headPoints->size() == std::min(n, strict->size()));
        }
    }
}

void checkLoggedTarget(const std::string& target) {
    const std::string logged = loggedTarget(target);
    // 203 is 200 characters of target plus the "..." that marks a cut.
    check(logged.size() <= 203);
    check(std::all_of(logged.begin(), logged.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    }));
    // In the query only names are written: each "=" ends its pair.
    const auto question = target.find('?');
    if (question == std::string::npos) {
        return;
    }
    // The cut mark is taken off first. Otherwise an "=" that happens to be the 200th character
    // would be followed by "." and fail the check below.
    const std::string shown =
        logged.ends_with("...") && logged.size() == 203 ? logged.substr(0, 200) : logged;
    const auto shownQuestion = shown.find('?');
    // The cut can fall before the question mark, and then no query was logged.
    if (shownQuestion == std::string::npos) {
        return;
    }
    for (std::size_t i = shownQuestion + 1; i < shown.size(); ++i) {
        if (shown[i] == '=') {
            // For example, "?a=1&b=2" may be logged as "?a=&b=" but not with the 1 or the 2. An
            // "=" in last place is fine, whether the target or the cut ends there.
            check(i + 1 == shown.size() || shown[i + 1] == '&');
        }
    }
}

// Undoes the escaping with a small decoder and expects the original text back, so nothing may be
// lost, added or escaped twice.
void checkEscaping(const std::string& text) {
    const std::string escaped = escapeHtml(text);
    check(escaped.find_first_of("<>\"'") == std::string::npos);
    std::string back;
    for (std::size_t i = 0; i < escaped.size();) {
        if (escaped[i] != '&') {
            back += escaped[i++];
            continue;
        }
        const auto semicolon = escaped.find(';', i);
        // Each "&" left in the output has to open an entity; a bare one fails here or at the last
        // comparison of the chain.
        check(semicolon != std::string::npos);
        const std::string entity = escaped.substr(i, semicolon + 1 - i);
        if (entity == "&amp;") {
            back += '&';
        } else if (entity == "&lt;") {
            back += '<';
        } else if (entity == "&gt;") {
            back += '>';
        } else if (entity == "&quot;") {
            back += '"';
        } else {
            check(entity == "&#39;");
            back += '\'';
        }
        // Going on after the semicolon keeps a decoded "&" from being read again: "&amp;lt;" gives
        // back "&lt;", not "<".
        i = semicolon + 1;
    }
    check(back == text);
}

void checkFormToken(const std::string& cookie, const std::string& presented) {
    // A fixed key, built into the guard once, keeps the tokens the same for the same cookie from
    // run to run.
    static const CsrfGuard guard(std::string(32, 'k'));
    const std::string token = guard.tokenFor(CsrfGuard::Purpose::Session, cookie);
    check(guard.verify(CsrfGuard::Purpose::Session, cookie, token));
    // A token is bound to its purpose, so one made for a session must not pass for a visitor, even
    // with the same cookie value.
    check(!guard.verify(CsrfGuard::Purpose::Visitor, cookie, token));
    // Arbitrary input is accepted exactly when it equals the real token, which rules out accepting
    // a prefix or a longer string.
    check(guard.verify(CsrfGuard::Purpose::Session, cookie, presented) == (presented == token));
}

} // namespace
} // namespace helpdesk::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace helpdesk::test;
    FuzzedDataProvider input(data, size);
    const int which = input.ConsumeIntegralInRange(0, 4);
    switch (which) {
    case 0:
        checkCookies(input);
        break;
    case 1: {
        // The rule is drawn before the value, because ConsumeRemainingBytesAsString leaves nothing
        // to draw from.
        const int rule = input.ConsumeIntegralInRange(0, 2);
        checkField(input.ConsumeRemainingBytesAsString(), rule == 0   ? helpdesk::kNameRule
                                                          : rule == 1 ? helpdesk::kMessageRule
                                                                      : helpdesk::kPasswordRule);
        break;
    }
    case 2:
        checkLoggedTarget(input.ConsumeRemainingBytesAsString());
        break;
    case 3:
        checkEscaping(input.ConsumeRemainingBytesAsString());
        break;
    default: {
        // The cookie is limited to 64 bytes; whatever is left becomes the presented token.
        const std::string cookie = input.ConsumeRandomLengthString(64);
        checkFormToken(cookie, input.ConsumeRemainingBytesAsString());
        break;
    }
    }
    return 0;
}
