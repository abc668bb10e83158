#pragma once

// The kinds of notice the client shows beside its tray icon. A platform whose notices show
// apart (Platform::noticesApart) gives each kind a notification of its own; one whose icon has
// a single balloon shows whichever the client hands it last.

namespace toolkit {

enum class NoticeKind {
    // Once per run: no notification area can show the icon.
    NoTray,
    // The agent is signed out, or the client is out of contact with the help desk.
    Duty,
    // Something waits for the agent.
    Visitor,
};

} // namespace toolkit
