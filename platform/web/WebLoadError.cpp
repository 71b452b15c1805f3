/*
 * Translates GLib errors into URLError codes. codeFor dispatches on the error's domain quark. It
 * handles WebKit's network and policy domains inline and hands GIO, libsoup and TLS codes to
 * per-domain switches. An unrecognised code ends as Unknown, except in libsoup (BadServerResponse)
 * and TLS (SecureConnectionFailed). webLoadErrorFrom attaches the library's message, while
 * webTLSErrorFrom picks a code from certificate flags in a fixed order of priority.
 */
#include "platform/web/WebLoadError.h"

#include "platform/net/URLError.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

namespace platform {

namespace {

// Maps GIO codes by meaning, so a refused connection, an unreachable host and each proxy failure
// all read as CannotConnectToHost.
long codeForIOError(int code) {
    switch (code) {
    case G_IO_ERROR_CANCELLED: return URLError::Cancelled;
    case G_IO_ERROR_TIMED_OUT: return URLError::TimedOut;
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_HOST_UNREACHABLE: return URLError::CannotConnectToHost;
    case G_IO_ERROR_NETWORK_UNREACHABLE: return URLError::NotConnectedToInternet;
    case G_IO_ERROR_CONNECTION_CLOSED: // also G_IO_ERROR_BROKEN_PIPE
    case G_IO_ERROR_NOT_CONNECTED:
    // A connection that drops in the middle (closed, not connected, partial input) reads as a lost
    // connection.
    case G_IO_ERROR_PARTIAL_INPUT: return URLError::NetworkConnectionLost;
    case G_IO_ERROR_MESSAGE_TOO_LARGE:
    // Both an oversized message and a full disk read as DataLengthExceedsMaximum.
    case G_IO_ERROR_NO_SPACE: return URLError::DataLengthExceedsMaximum;
    case G_IO_ERROR_NOT_FOUND: return URLError::FileDoesNotExist;
    case G_IO_ERROR_IS_DIRECTORY: return URLError::FileIsDirectory;
    case G_IO_ERROR_PERMISSION_DENIED: return URLError::NoPermissionsToReadFile;
    case G_IO_ERROR_INVALID_DATA: return URLError::CannotDecodeContentData;
    case G_IO_ERROR_NOT_SUPPORTED: return URLError::UnsupportedURL;
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED: return URLError::CannotConnectToHost;
    // Any GIO code not listed above becomes Unknown.
    default: return URLError::Unknown;
    }
}

long codeForSoupError(int code) {
    switch (code) {
    case SOUP_SESSION_ERROR_PARSING: return URLError::CannotParseResponse;
    case SOUP_SESSION_ERROR_ENCODING: return URLError::CannotDecodeContentData;
    case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
    case SOUP_SESSION_ERROR_TOO_MANY_RESTARTS: return URLError::HTTPTooManyRedirects;
    case SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION: return URLError::RedirectToNonExistentLocation;
    case SOUP_SESSION_ERROR_REDIRECT_BAD_URI: return URLError::BadURL;
    // Any other session error is put down to the server's response.
    default: return URLError::BadServerResponse;
    }
}

long codeForTLSError(int code) {
    switch (code) {
    case G_TLS_ERROR_BAD_CERTIFICATE: return URLError::ServerCertificateUntrusted;
    case G_TLS_ERROR_CERTIFICATE_REQUIRED: return URLError::ClientCertificateRequired;
    // Only a bad certificate or a missing client certificate gets its own code; every other TLS
    // failure lands here.
    default: return URLError::SecureConnectionFailed;
    }
}

long codeFor(const GError* error) {
    // Domains are quarks compared by value. Each error has one domain, so at most one branch
    // matches.
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: return URLError::Cancelled;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return URLError::UnsupportedURL;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return URLError::FileDoesNotExist;
        // A transport failure inside WebKit's network domain counts as a lost connection.
        case WEBKIT_NETWORK_ERROR_TRANSPORT: return URLError::NetworkConnectionLost;
        default: return URLError::Unknown;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        switch (error->code) {
        // WebKit cannot show this address at all: a scheme nobody here handles.
        case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI: return URLError::UnsupportedURL;
        // A document WebKit cannot display (an archive, say): it is not downloaded either.
        case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE: return URLError::CannotDecodeContentData;
        // A port WebKit refuses to use reads as the host being unreachable.
        case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT: return URLError::CannotConnectToHost;
        // A newer navigation or a refusal replaced this load.
        case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE: return URLError::Cancelled;
        default: return URLError::Unknown;
        }
    }
    // Any download error, whatever its code, becomes CannotCreateFile.
    if (error->domain == WEBKIT_DOWNLOAD_ERROR) return URLError::CannotCreateFile;
    if (error->domain == G_IO_ERROR) return codeForIOError(error->code);
    // Any resolver error, whatever its code, means the host name could not be found.
    if (error->domain == G_RESOLVER_ERROR) return URLError::CannotFindHost;
    if (error->domain == SOUP_SESSION_ERROR) return codeForSoupError(error->code);
    if (error->domain == G_TLS_ERROR) return codeForTLSError(error->code);
    return URLError::Unknown;
}

} // namespace

Error webLoadErrorFrom(const GError* error) {
    // A null error yields Unknown with no description.
    if (!error) return Error::make(URLError::kDomain, URLError::Unknown);
    // A null message becomes an empty description rather than being passed through.
    return Error::withDescription(URLError::kDomain, codeFor(error), error->message ? error->message : "");
}

Error webTLSErrorFrom(GTlsCertificateFlags flags) {
    // If no flag below is set, the code stays SecureConnectionFailed.
    long code = URLError::SecureConnectionFailed;
    // The first matching flag wins, so UNKNOWN_CA together with EXPIRED yields
    // ServerCertificateHasUnknownRoot.
    if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) code = URLError::ServerCertificateHasUnknownRoot;
    else if (flags & G_TLS_CERTIFICATE_EXPIRED) code = URLError::ServerCertificateHasBadDate;
    else if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) code = URLError::ServerCertificateNotYetValid;
    else if (flags & (G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_INSECURE))
        code = URLError::ServerCertificateUntrusted;
    // The description is the same for every flag combination; only the code differs.
    return Error::withDescription(URLError::kDomain, code, "the server's certificate is not trusted");
}

} // namespace platform
