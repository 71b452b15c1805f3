#pragma once
// The failures of URL loading as error values: one domain, and the codes that callers (HTTP
// connections, web views) use to tell a time-out from a refused connection. The codes follow
// the long-established URL loading numbering, so logs read the same across the layer.

namespace platform {

namespace URLError {

inline constexpr const char* kDomain = "URLErrorDomain";

enum Code : long {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    BadServerResponse = -1011,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
};

} // namespace URLError

} // namespace platform
