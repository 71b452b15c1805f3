// How WebKit's, libsoup's and GIO's load errors read as URL loading codes.

#include "platform/web/WebLoadError.h"

#include "platform/net/URLError.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace {

namespace URLError = platform::URLError;

// Each case builds a GError from a library domain and code, maps it, and checks the URL loading
// code. Several library codes collapse onto one URL code: the WebKit, GIO and policy-change
// cancellations all read Cancelled, and both resolver errors read CannotFindHost. The last case,
// an unrelated quark with code 7, covers the fallback to Unknown.
TEST(WebLoadErrorTest, LoadErrorsMapOntoURLLoadingCodes) {
    // Domain and code are the GError's inputs; expected is the URL loading code the mapping must
    // give for them.
    struct Case {
        GQuark domain;
        int code;
        long expected;
    };
    const Case cases[] = {
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, URLError::Cancelled},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, URLError::Cancelled},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, URLError::Cancelled},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, URLError::TimedOut},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, URLError::UnsupportedURL},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, URLError::UnsupportedURL},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, URLError::CannotFindHost},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, URLError::CannotFindHost},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, URLError::CannotConnectToHost},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, URLError::CannotConnectToHost},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, URLError::NetworkConnectionLost},
        {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, URLError::NetworkConnectionLost},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, URLError::NetworkConnectionLost},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, URLError::NotConnectedToInternet},
        {G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, URLError::DataLengthExceedsMaximum},
        {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, URLError::HTTPTooManyRedirects},
        {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, URLError::CannotParseResponse},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, URLError::FileDoesNotExist},
        {G_IO_ERROR, G_IO_ERROR_IS_DIRECTORY, URLError::FileIsDirectory},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, URLError::ServerCertificateUntrusted},
        {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, URLError::SecureConnectionFailed},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, URLError::CannotDecodeContentData},
        {g_quark_from_static_string("some-other-domain"), 7, URLError::Unknown},
    };
    for (const Case& c : cases) {
        // The message is passed through unformatted so the description check can compare it word
        // for word.
        GError* error = g_error_new_literal(c.domain, c.code, "the library's words");
        platform::Error mapped = platform::webLoadErrorFrom(error);
        // The GError is freed before the mapped Error is read, so the mapped description must hold
        // its own text and not point into the freed message.
        g_error_free(error);
        // All cases share one loop, so the domain name and code are streamed to say which case
        // failed.
        EXPECT_EQ(mapped.code, c.expected) << g_quark_to_string(c.domain) << " " << c.code;
        // Whatever library the error came from, the mapped domain is the URL loading domain.
        EXPECT_EQ(mapped.domain, URLError::kDomain);
        EXPECT_EQ(mapped.localizedDescription(), "the library's words");
    }
    // A null GError still yields an Error, with the Unknown code.
    EXPECT_EQ(platform::webLoadErrorFrom(nullptr).code, URLError::Unknown);
}

// Certificate flags are bits, and one case sets two at once: UNKNOWN_CA together with EXPIRED must
// read as an unknown root, so the unknown authority outranks the bad date. A generic TLS error
// that names no specific problem reads SecureConnectionFailed.
TEST(WebLoadErrorTest, CertificateProblemsMapOntoTheTLSCodes) {
    struct Case {
        GTlsCertificateFlags flags;
        long expected;
    };
    const Case cases[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, URLError::ServerCertificateHasUnknownRoot},
        {G_TLS_CERTIFICATE_EXPIRED, URLError::ServerCertificateHasBadDate},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, URLError::ServerCertificateNotYetValid},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, URLError::ServerCertificateUntrusted},
        {GTlsCertificateFlags(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED),
         URLError::ServerCertificateHasUnknownRoot},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, URLError::SecureConnectionFailed},
    };
    // The flags are printed as a plain number so a failing combined case is told apart from its
    // single-bit neighbours.
    for (const Case& c : cases) EXPECT_EQ(platform::webTLSErrorFrom(c.flags).code, c.expected) << int(c.flags);
}

} // namespace
