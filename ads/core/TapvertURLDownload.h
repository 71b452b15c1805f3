#pragma once
// One HTTP request of the ad library, its whole body collected in memory. Every request the
// library makes goes through here, so this is where the user agent and the device header are
// fixed. The result goes to the delegate through the success or the failure callback that
// the caller chose, with the download as argument; the delegate is held weakly and a gone
// delegate gets no callback.
//
// Usual use: create(), setDelegate(), load...; in the callback read data() or error(), then
// cancel() and drop the download. The caller owns it (destroying it cancels the request).
// The download keeps itself alive until its callback has returned and the loop has made
// one more pass, so the callback may drop the last reference.
//
// Main thread only.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class HTTPConnection;
struct HTTPResponse;
}

namespace tapvert {

class TapvertURLDownload : public std::enable_shared_from_this<TapvertURLDownload> {
public:
    static constexpr const char* kErrorDomain = "kTapvertURLDownloadErrorDomain";
    enum ErrorCode : long {
        kExceptionWhileStarting = -1,
        kConnectionNotCreated = -2,
        kHTTPStatusAbove399 = -3,
        kConnectionFailed = -4,
    };
    static constexpr double kDefaultTimeoutInterval = 60.0;
    // A body past this size fails the download with kConnectionFailed: nothing the library
    // fetches comes near it, and a hostile answer must not grow memory without bound.
    static constexpr size_t kMaximumBodySize = 16 * 1024 * 1024;

    using Callback = std::function<void(const std::shared_ptr<TapvertURLDownload>&)>;

    static std::shared_ptr<TapvertURLDownload> create();
    ~TapvertURLDownload();
    TapvertURLDownload(const TapvertURLDownload&) = delete;
    TapvertURLDownload& operator=(const TapvertURLDownload&) = delete;

    // The user agent of every request, built once per process from the device and the locale.
    static const std::string& userAgent();

    // The delegate; callbacks run only while it is alive.
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
    void setSuccessSelector(Callback callback) { successSelector_ = std::move(callback); }
    void setFailureSelector(Callback callback) { failureSelector_ = std::move(callback); }
    // Delegate and both callbacks at once, as member functions of the delegate.
    template <typename T>
    void setDelegate(const std::shared_ptr<T>& delegate,
                     void (T::*success)(const std::shared_ptr<TapvertURLDownload>&),
                     void (T::*failure)(const std::shared_ptr<TapvertURLDownload>&));

    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }
    // The URL as requested, after trimming.
    const std::string& targetURL() const { return targetURL_; }
    void setTargetURL(std::string url) { targetURL_ = std::move(url); }
    // The body received so far; none before a load has started and after cancel().
    const std::optional<std::string>& data() const { return data_; }
    const std::optional<platform::Error>& error() const { return error_; }

    // Seconds without progress before the request fails; kDefaultTimeoutInterval unless
    // changed here or, for downloads made later, with setDefaultTimeoutInterval().
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    double timeoutInterval() const { return timeoutInterval_; }
    static void setDefaultTimeoutInterval(double seconds);
    // Seconds the whole request may take however steadily bytes arrive; 0 (the default) sets
    // no such limit. For answers that must come in time (an ad, a click's answer): a server
    // that trickles a byte now and then would otherwise hold them for ever. Long downloads
    // that progress (pictures) keep only the time-out above.
    void setTotalTimeoutInterval(double seconds) { totalTimeoutInterval_ = seconds; }
    double totalTimeoutInterval() const { return totalTimeoutInterval_; }

    // A GET.
    void loadContentsOfURLAtString(const std::string& url);
    // A POST of `postBody` when there is one, else a GET.
    void loadContentsOfURLAtString(const std::string& url, const std::optional<std::string>& postBody);

    // Stops the request and forgets the delegate and the data; no callback follows.
    void cancel();

    std::string description() const;

    // Builds the user agent again on next use (tests that change the device or the locale).
    static void resetUserAgentForTesting();

private:
    TapvertURLDownload();
    void startRequest(const std::optional<std::string>& postBody);
    void didReceiveResponse(const platform::HTTPResponse& response);
    void didReceiveData(std::string_view bytes);
    void fail(long code);
    void report(bool success);

    std::optional<std::string> identifier_;
    std::weak_ptr<void> delegate_;
    Callback successSelector_;
    Callback failureSelector_;
    std::optional<std::string> data_;
    std::unique_ptr<platform::HTTPConnection> activeConnection_;
    std::optional<platform::Error> error_;
    std::string targetURL_;
    double timeoutInterval_;
    double totalTimeoutInterval_ = 0;
};

template <typename T>
void TapvertURLDownload::setDelegate(const std::shared_ptr<T>& delegate,
                                     void (T::*success)(const std::shared_ptr<TapvertURLDownload>&),
                                     void (T::*failure)(const std::shared_ptr<TapvertURLDownload>&)) {
    std::weak_ptr<T> weak = delegate;
    delegate_ = weak;
    successSelector_ = [weak, success](const std::shared_ptr<TapvertURLDownload>& download) {
        if (auto target = weak.lock()) (target.get()->*success)(download);
    };
    failureSelector_ = [weak, failure](const std::shared_ptr<TapvertURLDownload>& download) {
        if (auto target = weak.lock()) (target.get()->*failure)(download);
    };
}

} // namespace tapvert
