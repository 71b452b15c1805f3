/*
 * Runs one HTTP request per load through platform::HTTPConnection and reports the outcome to a
 * weakly held delegate. A load trims the URL, then startRequest builds the request with the shared
 * user agent and the device header. It gives the connection callbacks that hold the download only
 * weakly. didReceiveResponse and didReceiveData fill data_, and every ending meets in report(),
 * through fail() for errors. The user agent is built lazily once per process and the default
 * time-out is copied at construction, each under its own mutex.
 */
#include "ads/core/TapvertURLDownload.h"

#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertVersion.h"
#include "ads/core/TapvertWhitespace.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPConnection.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace tapvert {

namespace {

std::mutex userAgentMutex;
std::optional<std::string>& builtUserAgent() {
    // Allocated once and never deleted, so it outlives static destruction.
    static auto* value = new std::optional<std::string>();
    return *value;
}

std::mutex defaultTimeoutMutex;
// Read only at construction, so a change applies to downloads created afterwards.
double defaultTimeout = TapvertURLDownload::kDefaultTimeoutInterval;

// Lowercases ASCII letters only; other bytes pass through unchanged.
std::string lowercased(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    return lower;
}

std::string buildUserAgent() {
    platform::DeviceIdentity device = platform::Device::current();
    std::string version = device.systemVersion;
    // For example, a system version "17.4.1" becomes "17_4_1".
    std::replace(version.begin(), version.end(), '.', '_');
    // Without a locale the slot stays empty rather than carrying a placeholder word.
    std::string locale = lowercased(TapvertLocalizer::sharedLocalizer()->currentLocale().value_or(""));
    std::string agent = "Mozilla/5.0 (" + device.model + "; U; CPU " + device.systemName + " " + version +
                        " like Mac OS X; HW " + device.machine + "; " + locale +
                        ") AppleWebKit/525.18.1 (KHTML, like Gecko) (Tapvert-iSDK-" + kTapvertSDKVersion + ")";
    // A header value must stay on one line whatever the system files hold.
    std::replace_if(agent.begin(), agent.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return agent;
}

} // namespace

std::shared_ptr<TapvertURLDownload> TapvertURLDownload::create() {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required
    // because report() calls shared_from_this().
    return std::shared_ptr<TapvertURLDownload>(new TapvertURLDownload());
}

TapvertURLDownload::TapvertURLDownload() {
    std::lock_guard lock(defaultTimeoutMutex);
    timeoutInterval_ = defaultTimeout;
}

TapvertURLDownload::~TapvertURLDownload() { cancel(); }

const std::string& TapvertURLDownload::userAgent() {
    std::lock_guard lock(userAgentMutex);
    // Built on the first call. The lock keeps two threads from both building it.
    if (!builtUserAgent()) builtUserAgent() = buildUserAgent();
    return *builtUserAgent();
}

void TapvertURLDownload::resetUserAgentForTesting() {
    std::lock_guard lock(userAgentMutex);
    builtUserAgent().reset();
}

void TapvertURLDownload::setDefaultTimeoutInterval(double seconds) {
    std::lock_guard lock(defaultTimeoutMutex);
    defaultTimeout = seconds;
}

void TapvertURLDownload::loadContentsOfURLAtString(const std::string& url) {
    loadContentsOfURLAtString(url, std::nullopt);
}

void TapvertURLDownload::loadContentsOfURLAtString(const std::string& url, const std::optional<std::string>& postBody) {
    // Stored before the start, so targetURL() and description() show it even when the start fails.
    targetURL_ = trimmingWhitespaceAndNewlines(url);
    // Any exception thrown while starting becomes kExceptionWhileStarting, and the partly made
    // connection is dropped.
    try {
        startRequest(postBody);
    } catch (...) {
        activeConnection_.reset();
        fail(kExceptionWhileStarting);
    }
}

void TapvertURLDownload::startRequest(const std::optional<std::string>& postBody) {
    // A URL that does not parse leaves no connection and fails with kConnectionNotCreated.
    std::optional<platform::URL> url = platform::URL::parse(targetURL_);

    std::unique_ptr<platform::HTTPConnection> connection;
    // An earlier load of this object must not report into this one.
    activeConnection_.reset();
    if (url) {
        platform::HTTPRequest request(*url);
        request.timeoutInterval = timeoutInterval_;
        request.totalTimeoutInterval = totalTimeoutInterval_;
        request.cachePolicy = platform::CachePolicy::UseProtocolCachePolicy;
        request.headers.emplace_back("USER-AGENT", userAgent());
        if (auto identifier = platform::Device::current().uniqueIdentifier)
            request.headers.emplace_back("X-TAPVERT-ISU", *identifier);
        if (postBody) {
            request.method = "POST";
            request.body = *postBody;
        }

        // The callbacks capture only a weak reference, so they do nothing once the download is
        // gone.
        std::weak_ptr<TapvertURLDownload> weak = weak_from_this();
        platform::HTTPConnection::Client client;
        client.didReceiveResponse = [weak](const platform::HTTPResponse& response) {
            if (auto self = weak.lock()) self->didReceiveResponse(response);
        };
        client.didReceiveData = [weak](std::string_view bytes) {
            if (auto self = weak.lock()) self->didReceiveData(bytes);
        };
        client.didFail = [weak](const platform::Error&) {
            // The connection's own error is not kept: every network failure is one code.
            if (auto self = weak.lock()) self->fail(kConnectionFailed);
        };
        client.didFinishLoading = [weak] {
            if (auto self = weak.lock()) self->report(true);
        };
        connection = platform::HTTPConnection::start(request, std::move(client));
    }

    if (!connection) {
        fail(kConnectionNotCreated);
        return;
    }
    activeConnection_ = std::move(connection);
    // data_ becomes empty only once a connection is kept, so after a failed start data() stays as
    // it was.
    data_ = std::string();
}

void TapvertURLDownload::didReceiveResponse(const platform::HTTPResponse& response) {
    // The body restarts with each response received.
    data_ = std::string();
    // Status 400 and above fails the download; 399 still passes.
    if (response.statusCode > 399) {
        if (activeConnection_) activeConnection_->cancel();
        fail(kHTTPStatusAbove399);
    }
}

void TapvertURLDownload::didReceiveData(std::string_view bytes) {
    if (!data_) data_ = std::string();
    // The check runs before appending. At 16,777,000 bytes, 300 more would reach 16,777,300, which
    // is past 16,777,216, so the download fails.
    if (data_->size() + bytes.size() > kMaximumBodySize) {
        if (activeConnection_) activeConnection_->cancel();
        fail(kConnectionFailed);
        return;
    }
    data_->append(bytes);
}

void TapvertURLDownload::fail(long code) {
    error_ = platform::Error::make(kErrorDomain, code);
    report(false);
}

void TapvertURLDownload::report(bool success) {
    auto self = shared_from_this();
    // Held until the loop's next pass, so the delegate may drop its reference in the callback.
    platform::RunLoop::main().post([self] {});
    // Even without a delegate, the posted task still holds the download until the loop's next
    // pass.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // A copy: the callback may replace the download's callbacks or cancel it.
    Callback callback = success ? successSelector_ : failureSelector_;
    if (callback) callback(self);
}

// Clears the connection, data and delegate, but keeps the callbacks and error_.
void TapvertURLDownload::cancel() {
    if (activeConnection_) activeConnection_->cancel();
    activeConnection_.reset();
    data_.reset();
    delegate_.reset();
}

std::string TapvertURLDownload::description() const {
    char address[32];
    // The object's address in %p form identifies the instance. A missing identifier or empty URL
    // shows as "(null)".
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<TapvertURLDownload ") + address + " identifier:" + identifier_.value_or("(null)") +
           " url:" + (targetURL_.empty() ? "(null)" : targetURL_) + ">";
}

} // namespace tapvert
