// The ad library's downloads against the local ad server.

#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/RunLoop.h"
#include "tests/adscore/AdCoreFixture.h"

#include <cctype>
#include <memory>
#include <set>

using tapvert::TapvertURLDownload;

namespace adscoretest {
namespace {

// A delegate that notes what each callback saw at the moment it ran.
class Receiver : public std::enable_shared_from_this<Receiver> {
public:
    // How many times each callback has run. FailuresReportTheirCodeOnce expects exactly one in
    // total.
    int successes = 0;
    int failures = 0;
    // Snapshots taken inside the callback, before alsoDo can cancel the download and clear its
    // data.
    std::optional<std::string> data;
    std::optional<platform::Error> error;
    // Optional extra step run at the end of either callback, with the download that reported.
    std::function<void(const std::shared_ptr<TapvertURLDownload>&)> alsoDo;

    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
        ++successes;
        note(download);
    }
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
        ++failures;
        note(download);
    }
    bool done() const { return successes + failures > 0; }

private:
    // Reads data and error first, because CallbackMayDropTheLastReference shows cancel in alsoDo
    // forgets the data.
    void note(const std::shared_ptr<TapvertURLDownload>& download) {
        data = download->data();
        error = download->error();
        if (alsoDo) alsoDo(download);
    }
};

class URLDownloadTest : public AdCoreTest {
protected:
    // Registers the receiver by shared pointer plus its two member functions.
    // NoCallbackAfterCancelOrOnceTheDelegateIsGone expects the download not to keep the receiver
    // alive.
    std::shared_ptr<TapvertURLDownload> downloadFor(const std::shared_ptr<Receiver>& receiver) {
        auto download = TapvertURLDownload::create();
        download->setDelegate(receiver, &Receiver::downloadDidSucceed, &Receiver::downloadDidFail);
        return download;
    }
};

// Header names are lowercased, since HTTP names are case-insensitive. The set keeps names only, so
// the tests compare exactly which headers were sent.
std::set<std::string> headerNames(const testsupport::LoggedRequest& request) {
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.insert(lower);
    }
    return names;
}

TEST_F(URLDownloadTest, GetIsSentTrimmedWithExactlyTheLibraryHeaders) {
    auto receiver = std::make_shared<Receiver>();
    auto download = downloadFor(receiver);
    std::string url = server().baseURL() + "/static/iphone/i18n/20090605/de.strings";
    // Leading and trailing whitespace, including CR LF and a no-break space, is stripped before
    // the URL is used and stored.
    download->loadContentsOfURLAtString(" \t\n" + url + "\r\n \u00A0");
    EXPECT_EQ(download->targetURL(), url);
    ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));

    EXPECT_EQ(receiver->successes, 1);
    ASSERT_TRUE(receiver->data);
    EXPECT_NE(receiver->data->find("\"Cancel\" = "), std::string::npos);
    auto log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/static/iphone/i18n/20090605/de.strings");
    EXPECT_EQ(log[0].headers["User-Agent"], TapvertURLDownload::userAgent());
    // The identity header carries the fixture device's identifier.
    EXPECT_EQ(log[0].headers["X-TAPVERT-ISU"], kDeviceIdentifier);
    // Host, and what the HTTP library always adds (compression it can undo, keep-alive).
    EXPECT_EQ(headerNames(log[0]),
              (std::set<std::string>{"user-agent", "x-tapvert-isu", "host", "accept-encoding", "connection"}));
}

// A body turns the request into a POST with Content-Length but no Content-Type.
TEST_F(URLDownloadTest, PostCarriesTheBodyAndNoContentType) {
    auto receiver = std::make_shared<Receiver>();
    auto download = downloadFor(receiver);
    std::string body = "{\"interactions\":[\"0,10,20,1.500000\"]}";
    download->loadContentsOfURLAtString(server().baseURL() + "/click?ad=1&kind=text&action=url", body);
    ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));

    EXPECT_EQ(receiver->successes, 1);
    auto log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, body);
    EXPECT_EQ(log[0].headers["X-TAPVERT-ISU"], kDeviceIdentifier);
    EXPECT_EQ(headerNames(log[0]), (std::set<std::string>{"user-agent", "x-tapvert-isu", "content-length", "host",
                                                          "accept-encoding", "connection"}));
}

TEST_F(URLDownloadTest, DeviceWithoutIdentifierSendsNoIdentityHeader) {
    auto device = testDevice();
    // With no identifier on the device, the X-TAPVERT-ISU header is left out entirely rather than
    // sent empty.
    device.uniqueIdentifier.reset();
    platform::Device::setOverride(device);
    auto receiver = std::make_shared<Receiver>();
    auto download = downloadFor(receiver);
    download->loadContentsOfURLAtString(server().baseURL() + "/pixel/tracking?ad=1");
    ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));
    auto log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].headers.count("X-TAPVERT-ISU"), 0u);
}

TEST_F(URLDownloadTest, UserAgentNamesDeviceSystemMachineAndLocale) {
    EXPECT_EQ(TapvertURLDownload::userAgent(),
              "Mozilla/5.0 (Test PC; U; CPU Debian GNU/Linux 12_5 like Mac OS X; HW x86_64; fr_fr) "
              "AppleWebKit/525.18.1 (KHTML, like Gecko) (Tapvert-iSDK-20090605)");
    // Built once: a later change of locale does not show until the process starts again.
    platform::UserLocale::setOverride(platform::UserLocale{{"de"}, "de_DE"});
    EXPECT_NE(TapvertURLDownload::userAgent().find("; fr_fr)"), std::string::npos);
    // Without a locale the slot is empty, not a placeholder.
    setLocale({}, "");
    EXPECT_NE(TapvertURLDownload::userAgent().find("HW x86_64; ) AppleWebKit"), std::string::npos);
}

struct FailureCase {
    const char* name;
    // A function, so the server's base URL is read only when the case runs.
    std::function<std::string()> url;
    long code;
    // nullopt means the case does not check data.
    std::optional<std::string> data; // what data() holds when the failure is reported
};

TEST_F(URLDownloadTest, FailuresReportTheirCodeOnce) {
    TapvertURLDownload::setDefaultTimeoutInterval(0.2); // for this test only
    const FailureCase cases[] = {
        // The 404 page has a body; the download stops at the status and keeps none of it.
        {"404 with a body", [] { return server().baseURL() + "/static/iphone/i18n/20090605/en.strings"; },
         TapvertURLDownload::kHTTPStatusAbove399, std::string()},
        {"503", [] { return server().baseURL() + "/pixel/tracking?status=503"; },
         TapvertURLDownload::kHTTPStatusAbove399, std::string()},
        {"refused", [] { return refusedBaseURL() + "/pixel/tracking"; }, TapvertURLDownload::kConnectionFailed,
         std::string()},
        {"timed out", [] { return server().baseURL() + "/pixel/tracking?delay=3"; },
         TapvertURLDownload::kConnectionFailed, std::string()},
        {"truncated", [] { return server().baseURL() + "/static/iphone/i18n/20090605/fr.strings?truncate=100"; },
         TapvertURLDownload::kConnectionFailed, std::nullopt},
        {"larger than the limit", [] {
             return server().baseURL() + "/pixel/tracking?large=" + std::to_string(TapvertURLDownload::kMaximumBodySize + 1);
         }, TapvertURLDownload::kConnectionFailed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<Receiver>();
        auto download = downloadFor(receiver);
        download->loadContentsOfURLAtString(c.url());
        // The time-out runs on the loop's clock; its server holds the answer back for 3 s.
        if (std::string(c.name) == "timed out") advanceWithoutWaiting(0.3);
        ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));
        // Waiting a little longer catches a second callback, which would break the once rule.
        settle(0.1);
        EXPECT_EQ(receiver->successes, 0);
        EXPECT_EQ(receiver->failures, 1);
        ASSERT_TRUE(receiver->error);
        EXPECT_EQ(receiver->error->domain, "kTapvertURLDownloadErrorDomain");
        EXPECT_EQ(receiver->error->code, c.code);
        // Failures carry only domain and code, with nothing in userInfo.
        EXPECT_TRUE(receiver->error->userInfo.empty());
        if (c.data) {
            EXPECT_EQ(receiver->data, c.data);
        }
    }
}

// These URLs fail before loadContentsOfURLAtString returns, so failures is checked with no
// waiting.
TEST_F(URLDownloadTest, UnusableURLFailsBeforeLoadReturns) {
    for (const char* url : {"not a url", "ftp://127.0.0.1/x", ""}) {
        SCOPED_TRACE(url);
        auto receiver = std::make_shared<Receiver>();
        auto download = downloadFor(receiver);
        download->loadContentsOfURLAtString(url);
        EXPECT_EQ(receiver->failures, 1);
        ASSERT_TRUE(receiver->error);
        EXPECT_EQ(receiver->error->code, TapvertURLDownload::kConnectionNotCreated);
    }
}

TEST_F(URLDownloadTest, RedirectsAreFollowedToASuccess) {
    auto receiver = std::make_shared<Receiver>();
    auto download = downloadFor(receiver);
    // Two redirects plus the final page make three logged requests.
    download->loadContentsOfURLAtString(server().baseURL() + "/redirect?n=2&to=" + server().baseURL() +
                                        "/static/iphone/i18n/20090605/es.strings");
    ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));
    EXPECT_EQ(receiver->successes, 1);
    ASSERT_TRUE(receiver->data);
    EXPECT_NE(receiver->data->find("\"Cancel\" = "), std::string::npos);
    EXPECT_EQ(requestLog().size(), 3u);
}

TEST_F(URLDownloadTest, CallbackMayDropTheLastReference) {
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "success" : "failure");
        auto receiver = std::make_shared<Receiver>();
        auto download = downloadFor(receiver);
        std::weak_ptr<TapvertURLDownload> weak = download;
        // Captures the test's own download and weak pointers by reference. Inside the callback the
        // download must stay alive even after the caller's last reference is dropped.
        receiver->alsoDo = [&](const std::shared_ptr<TapvertURLDownload>& d) {
            d->cancel();
            download.reset(); // the caller's only reference
            EXPECT_FALSE(weak.expired());
            EXPECT_FALSE(d->data()); // cancel forgets the data; callers read it first
        };
        download->loadContentsOfURLAtString(server().baseURL() + (succeed ? "/pixel/tracking" : "/pixel/x?status=404"));
        ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));
        // Released once the loop has passed on.
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(URLDownloadTest, NoCallbackAfterCancelOrOnceTheDelegateIsGone) {
    auto cancelled = std::make_shared<Receiver>();
    auto first = downloadFor(cancelled);
    first->loadContentsOfURLAtString(server().baseURL() + "/pixel/tracking?delay=0.1");
    // Cancelled before the 0.1 s delayed answer arrives; the cancel clears data at once.
    first->cancel();
    EXPECT_FALSE(first->data());

    auto gone = std::make_shared<Receiver>();
    std::weak_ptr<Receiver> goneWeak = gone;
    auto second = downloadFor(gone);
    second->loadContentsOfURLAtString(server().baseURL() + "/pixel/tracking");
    gone.reset();

    // The second request is answered; its delegate is gone, so nobody hears of it.
    ASSERT_TRUE(waitUntil([&] {
        // Waits for the second request, which has no query string, to reach the server.
        for (const auto& request : requestLog())
            if (request.path == "/pixel/tracking" && request.rawQuery.empty()) return true;
        return false;
    }));
    // 0.4 s covers the first request's 0.1 s delay, so a late callback would have shown by now.
    settle(0.4);
    EXPECT_FALSE(cancelled->done());
    EXPECT_TRUE(goneWeak.expired());
}

TEST_F(URLDownloadTest, ReloadingReplacesTheRequestInFlight) {
    auto receiver = std::make_shared<Receiver>();
    auto download = downloadFor(receiver);
    // The second load replaces this one before its 0.3 s delayed answer. The single success must
    // carry the French file, and settle(0.5) lets the replaced answer's time pass first.
    download->loadContentsOfURLAtString(server().baseURL() + "/pixel/tracking?delay=0.3");
    download->loadContentsOfURLAtString(server().baseURL() + "/static/iphone/i18n/20090605/fr.strings");
    ASSERT_TRUE(waitUntil([&] { return receiver->done(); }));
    settle(0.5);
    EXPECT_EQ(receiver->successes, 1);
    EXPECT_EQ(receiver->failures, 0);
    EXPECT_NE(receiver->data->find("Annuler"), std::string::npos);
}

} // namespace
} // namespace adscoretest
