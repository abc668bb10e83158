#pragma once

// Where the agent's own settings file is, for a client whose folder the agent cannot write.
//
// Installed per machine into Program Files, the client's folder takes no files from an agent,
// so the login window's position could never be saved beside the client. The file there is
// then the machine's shared settings file (what the MSI or an administrator writes), and each
// agent has a file of their own, %APPDATA%\Orvanekf\Orvanekf.ini (the roaming application data
// folder, from the shell's known-folder call, so that a folder redirected by policy is
// followed). The first write to it makes it from the shared file's content, but for [Server]
// and [Alerts], which the client reads from both files in turn: a copy of them would hide an
// administrator's later change behind the values of the day of the first write.
//
// A client in a folder the agent can write (the per-user installer's, a portable copy) keeps
// the one file beside itself, as before.

#include <string>

namespace platform::win32 {

class AgentSettings {
public:
    // For the executable that runs and the agent who runs it; asked once and kept.
    static AgentSettings forThisProcess();

    // `sharedFile` is the file beside the executable; `agentFile` the agent's own, "" where
    // the agent can write the executable's folder. Both UTF-8, in the client's path form.
    AgentSettings(std::string sharedFile, std::string agentFile);

    // The shared file, "" where the file beside the executable is the agent's own.
    std::string sharedFile() const;
    // The file the client reads first and writes for the one it names beside itself.
    std::string agentFile(const std::string& named) const;
    // Called before each write of the profile functions to `ansiPath`: makes the agent's file,
    // and its folder, when the write is to that file and it is not there yet.
    void prepareWrite(const char* ansiPath) const;

    // Whether new files can be made in a folder. Only a refusal (access denied, a write-protected
    // medium) says no: a folder that is missing fails the write itself, as it always did.
    static bool folderTakesFiles(const std::wstring& folder);

private:
    std::string m_sharedFile;
    std::string m_agentFile;
};

} // namespace platform::win32
