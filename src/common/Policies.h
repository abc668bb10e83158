#pragma once

// The administrator's policies: values under Software\Policies\Orvanekf in the registry, where
// Group Policy (with the client's ADMX templates) and Intune write them. They stand above both
// settings files: a value set by policy is never overridden by a file. The machine's key
// (HKEY_LOCAL_MACHINE) is read first, then the user's (HKEY_CURRENT_USER); the first that has a
// value wins. They are read once, at start, in the 64-bit view of the registry, where policies
// live on 64-bit Windows (the client is a 32-bit program). Where the platform has no registry,
// there are none.
//
// The names and their rules are those of the settings file:
//   Address   REG_SZ: [Server] Address
//   Notify    REG_DWORD or REG_SZ: [Alerts] Notify
//   Sound     REG_DWORD or REG_SZ: [Alerts] Sound
//   Repeat    REG_DWORD or REG_SZ: [Alerts] Repeat
// A REG_DWORD counts as its decimal text. An empty string counts as no value, as an empty value
// in a file does. A value of another type is ignored, with one line in the support log.

#include <map>
#include <string>
#include <vector>

namespace common {

inline constexpr const char* kPolicyKey = "Software\\Policies\\Orvanekf";
inline constexpr const char* kPolicyAddress = "Address";
inline constexpr const char* kPolicyNotify = "Notify";
inline constexpr const char* kPolicySound = "Sound";
inline constexpr const char* kPolicyRepeat = "Repeat";

// A value set by policy.
struct PolicyValue {
    std::string text;  // a string as it stands (trimmed), a REG_DWORD in decimal
    std::string place; // the key that holds it, as an administrator names it
                       // ("HKEY_LOCAL_MACHINE\Software\Policies\Orvanekf")
    bool operator==(const PolicyValue&) const = default;
};

class Policies {
public:
    // Reads every policy the client knows, once.
    static Policies read();

    // The value set by policy for one of the names above; null for none.
    const PolicyValue* find(const std::string& name) const;

    // The names the client reads, each with whether a REG_DWORD is allowed besides REG_SZ.
    struct Name {
        const char* name;
        bool number;
    };
    static const std::vector<Name>& names();

private:
    std::map<std::string, PolicyValue> m_values;
};

} // namespace common
