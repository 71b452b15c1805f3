#pragma once
// How a failed page load reads to callers: WebKit's load errors (its own network and policy
// domains, and the libsoup, GIO, resolver and TLS errors it passes through) as URL loading
// errors, so a browser can pick its message by code alone. Main thread only (quarks aside,
// nothing here is shared).

#include "platform/foundation/Error.h"

#include <gio/gio.h>

namespace platform {

// The URL loading error (URLError::kDomain) for a load that failed with `error`; a null
// error reads as URLError::Unknown. The library's message is kept as the description.
Error webLoadErrorFrom(const GError* error);

// The URL loading error for a TLS failure WebKit reports as certificate flags.
Error webTLSErrorFrom(GTlsCertificateFlags flags);

} // namespace platform
