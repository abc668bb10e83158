#pragma once

// The settings file, through the system's profile functions: the login window's position,
// section "Position", keys "Left" and "Top", in twips, written when the client exits; and the help
// desk's address, section "Server", key "Address", which the client only reads.

#include <string>

namespace toolkit {
class Form;
}

namespace common {

class Policies;

// Writes one value into a profile file.
void WriteIni(const std::string& section, const std::string& key, const std::string& value,
              const std::string& path);

// Writes the window's position, but only while the window is in its normal state.
void SavePosition(toolkit::Form& window, const std::string& path);

struct Position {
    float left = 0;
    float top = 0;
};

// Reads the stored position; a missing file, section or key, or a value that is not a number,
// gives 0 for that edge.
Position ReadPosition(const std::string& path);

inline constexpr const char* kServerSection = "Server";
inline constexpr const char* kAddressKey = "Address";
inline constexpr const char* kLockKey = "Lock";

// Where the help desk's address comes from, strongest first: a policy, the shared settings file
// when it locks [Server] or the agent's file names none, the agent's own file, or the address the
// client was built with.
enum class AddressSource { Policy, SharedFile, AgentFile, BuiltIn };

// The source as the support log names it: "policy", "shared file", "agent's file", "built in".
const char* addressSourceName(AddressSource source);

// The help desk's address as a policy or a settings file gives it, not yet checked.
struct ServerSetting {
    std::string value; // "" when none names one
    // The file that names it, as the client names files; for a policy the registry key that
    // holds it; "" for none.
    std::string file;
    AddressSource source = AddressSource::BuiltIn;
};

// The first file of the two that gives [Server] Address a value that is not empty: the user's
// settings file, then the one shared by all users of the machine ("" when the platform has
// none). An empty value counts as none, so that a file with "Address=" still lets the next one
// or the built-in default apply.
//
// [Server] Lock=1 in the shared file locks the section: then the shared file's [Server] values
// are the only ones read, and the user's file is not consulted for them at all, so that an
// address an administrator presets cannot be overridden by an agent's own file. A locked shared
// file without an address locks the built-in default. Lock counts only in the shared file, and
// only with the value 1.
ServerSetting ReadServerSetting(const std::string& userFile, const std::string& sharedFile);

// The address a policy sets (Policies.h), which no file overrides; else ReadServerSetting's.
ServerSetting ChooseServerSetting(const Policies& policies, const std::string& userFile,
                                  const std::string& sharedFile);

} // namespace common
