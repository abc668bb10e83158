#pragma once

#include <stdexcept>
#include <string>

namespace toolkit {

// An error that a platform control raises where the client expects one can occur (a transfer
// that cannot start, a picture that cannot be read). Handlers that trap errors catch this type.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace toolkit
