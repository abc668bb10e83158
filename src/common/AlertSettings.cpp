#include "AlertSettings.h"

#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <array>
#include <initializer_list>

namespace common {

namespace {

constexpr toolkit::DWORD kBufferSize = 255;

// The value of a key set by policy, else the value in the first of the files that gives it one
// that is not empty.
std::string readKey(const char* key, const std::string& userFile, const std::string& sharedFile,
                    const Policies& policies) {
    if (const PolicyValue* policy = policies.find(key)) {
        return policy->text;
    }
    toolkit::System& sys = toolkit::system();
    for (const std::string& file : {userFile, sharedFile}) {
        if (file.empty()) {
            continue;
        }
        std::array<char, kBufferSize> buffer{};
        sys.GetPrivateProfileStringA(kAlertsSection, key, "", buffer.data(), kBufferSize,
                                     sys.toAnsi(file).c_str());
        std::string value = toolkit::text::trim(sys.fromAnsi(buffer.data()));
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

} // namespace

bool switchValue(std::string_view text, bool fallback) {
    const std::string value = toolkit::text::trim(text);
    if (value == "0") {
        return false;
    }
    if (value == "1") {
        return true;
    }
    return fallback;
}

unsigned repeatValue(std::string_view text) {
    const std::string value = toolkit::text::trim(text);
    if (value.empty()) {
        return 0;
    }
    unsigned long seconds = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        seconds = seconds * 10 + static_cast<unsigned>(c - '0');
        // Checking after every digit keeps the number below 864,010, so a long run of digits
        // cannot overflow it.
        if (seconds > kMaxRepeatSeconds) {
            return 0;
        }
    }
    if (seconds == 0) {
        return 0;
    }
    // Zero has already returned, so only 1 to 9 are raised to the minimum.
    return seconds < kMinRepeatSeconds ? kMinRepeatSeconds : static_cast<unsigned>(seconds);
}

AlertSettings ReadAlertSettings(const std::string& userFile, const std::string& sharedFile,
                                const Policies& policies) {
    const AlertSettings defaults;
    AlertSettings settings;
    settings.notify =
        switchValue(readKey(kPolicyNotify, userFile, sharedFile, policies), defaults.notify);
    settings.sound =
        switchValue(readKey(kPolicySound, userFile, sharedFile, policies), defaults.sound);
    settings.repeatSeconds = repeatValue(readKey(kPolicyRepeat, userFile, sharedFile, policies));
    return settings;
}

} // namespace common
