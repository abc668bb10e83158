#pragma once

// The HTTP transfer control of a form: one GET at a time. Execute starts it and returns at
// once, StillExecuting tells whether it runs, GetChunk reads the received body part by part.
// Every transfer ends within the bounds of TransferBounds.h; the body limit says how much of a
// body the control keeps at most (all of it unless set).

#include "Control.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

namespace toolkit {

class Inet : public Control {
public:
    explicit Inet(Form& owner);
    ~Inet() override;

    // Throws toolkit::Error while a transfer runs, and when the transfer cannot start.
    void Execute(const std::string& url);
    bool StillExecuting();
    // The next part of the answer's body, at most `size` bytes, taken as text byte for byte
    // (data type 0). Throws toolkit::Error where the transfer reports an error for the read.
    std::string GetChunk(std::size_t size);
    // How the last transfer ended: the answer's status and address after redirects, or that it
    // failed. Read it once StillExecuting is false.
    TransferOutcome outcome();

    std::size_t bodyLimit() const { return m_bodyLimit; }
    // Applies from the next Execute on.
    void setBodyLimit(std::size_t bytes) { m_bodyLimit = bytes; }

private:
    void create(NativeWindow& window) override;
    void destroy() override;
    NativeTransfer& native();

    std::unique_ptr<NativeTransfer> m_native;
    std::size_t m_bodyLimit = std::numeric_limits<std::size_t>::max();
};

} // namespace toolkit
