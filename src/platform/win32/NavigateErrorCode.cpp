#include "NavigateErrorCode.h"

#include "WinApi.h"

#include <wininet.h>

namespace platform::win32 {

namespace {

// The engine's download failures (urlmon's INET_E_* values).
constexpr long kCannotConnect = static_cast<long>(0x800C0004);
constexpr long kResourceNotFound = static_cast<long>(0x800C0005); // the name does not resolve
constexpr long kObjectNotFound = static_cast<long>(0x800C0006);
constexpr long kConnectionTimeout = static_cast<long>(0x800C000B);
constexpr long kSecurityProblem = static_cast<long>(0x800C000E);
constexpr long kInvalidCertificate = static_cast<long>(0x800C0019);
constexpr long kLowestError = 400;
constexpr long kHighestError = 599;

} // namespace

toolkit::LoadFailure loadFailureOf(const std::string& url, long statusCode) {
    toolkit::LoadFailure failure;
    failure.url = url;
    if (statusCode >= kLowestError && statusCode <= kHighestError) {
        failure.error = toolkit::LoadError::ErrorAnswer;
        failure.status = static_cast<int>(statusCode);
        return failure;
    }
    switch (statusCode) {
    case kCannotConnect:
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
        failure.error = toolkit::LoadError::CannotConnect;
        break;
    case kResourceNotFound:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        failure.error = toolkit::LoadError::NameNotResolved;
        break;
    case kConnectionTimeout:
    case ERROR_INTERNET_TIMEOUT:
        failure.error = toolkit::LoadError::TimedOut;
        break;
    case kSecurityProblem:
    case kInvalidCertificate:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
        failure.error = toolkit::LoadError::CertificateUntrusted;
        break;
    case kObjectNotFound:
    default:
        failure.error = toolkit::LoadError::Other;
        break;
    }
    return failure;
}

} // namespace platform::win32
