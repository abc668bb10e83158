#include "Policies.h"

#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <optional>
#include <vector>

namespace common {

namespace {

struct Root {
    toolkit::HKEY key;
    const char* name;
};

// The machine's policies first: an administrator's setting for the machine stands above one for
// the user.
const Root kRoots[] = {{toolkit::HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                       {toolkit::HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}};

// An open registry key, closed when it goes.
class OpenKey {
public:
    explicit OpenKey(toolkit::HKEY root) {
        toolkit::System& sys = toolkit::system();
        if (sys.RegOpenKeyExA(root, kPolicyKey, 0, toolkit::KEY_READ | toolkit::KEY_WOW64_64KEY,
                              &m_key) != toolkit::ERROR_SUCCESS) {
            m_key = 0;
        }
    }
    ~OpenKey() {
        if (m_key) {
            toolkit::system().RegCloseKey(m_key);
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool isOpen() const { return m_key != 0; }
    toolkit::HKEY key() const { return m_key; }

private:
    toolkit::HKEY m_key = 0;
};

const char* typeName(toolkit::DWORD type) {
    switch (type) {
    case toolkit::REG_SZ:
        return "REG_SZ";
    case toolkit::REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case toolkit::REG_BINARY:
        return "REG_BINARY";
    case toolkit::REG_DWORD:
        return "REG_DWORD";
    case toolkit::REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    default:
        return "another type";
    }
}

// One value as text; nothing when it is not there, is empty, or is of a type the name does not
// take (which the support log is told).
std::optional<std::string> readValue(const OpenKey& key, const Policies::Name& name,
                                     const std::string& place) {
    toolkit::System& sys = toolkit::system();
    toolkit::DWORD type = 0;
    toolkit::DWORD size = 0;
    if (sys.RegQueryValueExA(key.key(), name.name, nullptr, &type, nullptr, &size) !=
        toolkit::ERROR_SUCCESS) {
        return std::nullopt;
    }
    const bool dword = type == toolkit::REG_DWORD && size == sizeof(toolkit::DWORD);
    if (type != toolkit::REG_SZ && !(name.number && dword)) {
        // A REG_DWORD of another size than four bytes is as unreadable as another type, and
        // the line says so rather than that it is no REG_DWORD.
        const std::string what = type == toolkit::REG_DWORD
                                     ? "a REG_DWORD of " + std::to_string(size) + " bytes"
                                     : typeName(type);
        toolkit::platform().logEvent(std::string("policy ") + place + " " + name.name +
                                     " ignored: it is " + what + ", not " +
                                     (name.number ? "a 4-byte REG_DWORD or REG_SZ" : "REG_SZ"));
        return std::nullopt;
    }
    // One more byte than the value, so that a string stored without its NUL still ends in one.
    std::vector<unsigned char> data(size + 1, 0);
    toolkit::DWORD got = size;
    if (sys.RegQueryValueExA(key.key(), name.name, nullptr, &type, data.data(), &got) !=
        toolkit::ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (dword) {
        const toolkit::DWORD number =
            static_cast<toolkit::DWORD>(data[0]) | static_cast<toolkit::DWORD>(data[1]) << 8 |
            static_cast<toolkit::DWORD>(data[2]) << 16 | static_cast<toolkit::DWORD>(data[3]) << 24;
        return std::to_string(number);
    }
    const std::string text =
        toolkit::text::trim(sys.fromAnsi(reinterpret_cast<const char*>(data.data())));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

const std::vector<Policies::Name>& Policies::names() {
    static const std::vector<Name> kNames = {{kPolicyAddress, false},
                                             {kPolicyNotify, true},
                                             {kPolicySound, true},
                                             {kPolicyRepeat, true}};
    return kNames;
}

Policies Policies::read() {
    Policies policies;
    for (const Root& root : kRoots) {
        const OpenKey key(root.key);
        if (!key.isOpen()) {
            continue;
        }
        const std::string place = std::string(root.name) + "\\" + kPolicyKey;
        for (const Name& name : names()) {
            if (policies.m_values.contains(name.name)) {
                continue;
            }
            if (auto text = readValue(key, name, place)) {
                policies.m_values[name.name] = PolicyValue{std::move(*text), place};
            }
        }
    }
    return policies;
}

const PolicyValue* Policies::find(const std::string& name) const {
    const auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

} // namespace common
