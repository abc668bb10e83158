/*
 * Fetches single fields from a submitted form and judges their text against a rule. formField
 * reads the raw text from either body encoding, and checkField reports the first problem it meets:
 * blankness, then encoding and control characters, then length.
 */
#include "FormInput.h"

#include "Utf8.h"

#include <algorithm>
#include <httplib.h>

namespace helpdesk {

namespace {

bool isBlank(std::string_view value) {
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool hasForbiddenControl(std::string_view value, bool multiline) {
    return std::any_of(value.begin(), value.end(), [multiline](char c) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (multiline && (c == '\n' || c == '\r' || c == '\t')) {
            return false;
        }
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

FieldProblem checkField(std::string_view value, FieldRule rule) {
    // An empty value is blank too, as all_of holds for no characters.
    if (isBlank(value)) {
        return FieldProblem::Missing;
    }
    if (!isValidUtf8(value) || hasForbiddenControl(value, rule.multiline)) {
        return FieldProblem::Malformed;
    }
    // Counts code points, not bytes: 32 Chinese characters take 96 bytes and still fit a limit of
    // 32.
    if (codePointCount(value) > rule.maxCharacters) {
        return FieldProblem::TooLong;
    }
    return FieldProblem::None;
}

std::string formField(const httplib::Request& request, const std::string& name) {
    if (request.is_multipart_form_data()) {
        return request.has_file(name) ? request.get_file_value(name).content : std::string();
    }
    return request.get_param_value(name);
}

} // namespace helpdesk
