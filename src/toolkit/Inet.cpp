/*
 * Passes transfer calls on to a platform object that exists while the owner form is loaded.
 */
#include "Inet.h"

#include "Error.h"
#include "Platform.h"

namespace toolkit {

Inet::Inet(Form& owner) : Control(owner) {}

Inet::~Inet() = default;

void Inet::create(NativeWindow& window) {
    m_native = platform().createTransfer(window);
}

void Inet::destroy() {
    m_native.reset();
}

NativeTransfer& Inet::native() {
    // Called for its effect: it loads the form, which runs create, so m_native is set below.
    ownerWindow();
    return *m_native;
}

void Inet::Execute(const std::string& url) {
    NativeTransfer& transfer = native();
    // The native transfer would abandon the running request on a second execute, so the call is
    // refused here.
    if (transfer.stillExecuting()) {
        throw Error("Still executing last request");
    }
    transfer.execute(url, m_bodyLimit);
}

bool Inet::StillExecuting() {
    return native().stillExecuting();
}

std::string Inet::GetChunk(std::size_t size) {
    return native().getChunk(size);
}

TransferOutcome Inet::outcome() {
    return native().outcome();
}

} // namespace toolkit
