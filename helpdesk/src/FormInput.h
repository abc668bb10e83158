#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace helpdesk {

// Field limits, in characters. With them every form fits well inside the request body limit,
// even when each character is a percent-encoded Chinese one (nine bytes).
inline constexpr std::size_t kNameLimit = 32;
inline constexpr std::size_t kMessageLimit = 500;
inline constexpr std::size_t kPasswordLimit = 128;

enum class FieldProblem { None, Missing, TooLong, Malformed };

struct FieldRule {
    std::size_t maxCharacters;
    bool multiline;
};

inline constexpr FieldRule kNameRule{kNameLimit, false};
inline constexpr FieldRule kMessageRule{kMessageLimit, true};
inline constexpr FieldRule kPasswordRule{kPasswordLimit, false};

// Checks a submitted text: present and not blank, well-formed UTF-8, within its length, and free
// of control characters (line breaks and tabs allowed where the field is multi-line). The text is
// kept as it was sent; nothing is trimmed or rewritten.
FieldProblem checkField(std::string_view value, FieldRule rule);

// A form field from a URL-encoded or multipart body; empty when absent.
std::string formField(const httplib::Request& request, const std::string& name);

} // namespace helpdesk
