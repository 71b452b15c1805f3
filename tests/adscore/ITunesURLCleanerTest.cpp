// The store link cleaner: host rules, and redirect walks against the local ad server.

#include "ads/core/TapvertITunesURLCleaner.h"
#include "platform/ui/core/Application.h"
#include "tests/adscore/AdCoreFixture.h"

using platform::URL;
using tapvert::TapvertITunesURLCleaner;

namespace adscoretest {
namespace {

// Records every address the cleaner hands over and holds the only strong reference to the running
// cleaner.
class Receiver : public tapvert::TapvertITunesURLCleanerDelegate {
public:
    std::vector<std::string> urls;
    std::shared_ptr<TapvertITunesURLCleaner> owned; // the delegate owns the cleaner while it runs

    void cleaner(TapvertITunesURLCleaner& cleaner, const URL& url) override {
        // The callback must name the very cleaner this receiver owns.
        EXPECT_EQ(&cleaner, owned.get());
        urls.push_back(url.absoluteString());
        // Drops the last owner from inside the callback; clean() then expects the cleaner to be
        // gone, so the cleaner must survive its own release until the callback returns.
        owned.reset(); // released inside the callback, as the controller does
    }
};

class ITunesURLCleanerTest : public AdCoreTest {
protected:
    void SetUp() override {
        AdCoreTest::SetUp();
        // The local server's store-like host stands in for the store.
        TapvertITunesURLCleaner::addStoreHost("localhost");
        // A new receiver for each test, so addresses delivered in one test never show up in
        // another.
        receiver_ = std::make_shared<Receiver>();
    }

    // Starts a walk owned by the receiver and waits until an address arrives or ownership is
    // dropped, then expects the cleaner to have been destroyed.
    std::vector<std::string> clean(const std::string& url) {
        std::weak_ptr<TapvertITunesURLCleaner> weak;
        receiver_->owned = TapvertITunesURLCleaner::create(*URL::parse(url), receiver_);
        weak = receiver_->owned;
        waitUntil([&] { return !receiver_->urls.empty() || !receiver_->owned; });
        EXPECT_TRUE(weak.expired());
        return receiver_->urls;
    }

    std::shared_ptr<Receiver> receiver_;
};

TEST_F(ITunesURLCleanerTest, HostRules) {
    struct Case {
        const char* url;
        bool storeLink;
        bool mayRedirect;
        const char* cleaned;
    };
    const Case cases[] = {
        {"https://store.tollystore.example:8443/app/pizza/id284417350?mt=8#top", true, false,
         "http://apps.tollystore.example/app/pizza/id284417350?mt=8"},
        {"http://click.tollystore-partners.example/r/abc", true, true, "http://apps.tollystore.example/r/abc?"},
        {"itms://anything.example/app/id1", true, true, "http://apps.tollystore.example/app/id1?"},
        {"http://Store.tollystore.example/app", false, true, "http://apps.tollystore.example/app?"},
        {"http://127.0.0.1:8080/landing?x=1", false, true, "http://apps.tollystore.example/landing?x=1"},
        {"http://localhost:8080/store/app/x", true, false, "http://apps.tollystore.example/store/app/x?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        URL url = *URL::parse(c.url);
        EXPECT_EQ(TapvertITunesURLCleaner::isITunesURL(url), c.storeLink);
        EXPECT_EQ(TapvertITunesURLCleaner::iTunesURLMightHaveRedirects(url), c.mayRedirect);
        EXPECT_EQ(TapvertITunesURLCleaner::cleanITunesURLWithURL(url).absoluteString(), c.cleaned);
    }
    TapvertITunesURLCleaner::addAffiliateHost("127.0.0.1");
    EXPECT_TRUE(TapvertITunesURLCleaner::isITunesURL(*URL::parse("http://127.0.0.1:8080/landing")));
    EXPECT_TRUE(TapvertITunesURLCleaner::iTunesURLMightHaveRedirects(*URL::parse("http://127.0.0.1:8080/landing")));
}

// A store-host link that cannot redirect is cleaned and opened inside create(): the server gets no
// request and the delegate gets no call.
TEST_F(ITunesURLCleanerTest, StoreAddressIsOpenedAtOnceWithoutNetworkOrDelegate) {
    auto cleaner = TapvertITunesURLCleaner::create(*URL::parse(server().storeBaseURL() + "/store/app/pizza/id1?mt=8"),
                                                   receiver_);
    EXPECT_EQ(platform::Application::shared().openedURLs(),
              std::vector<std::string>{"http://apps.tollystore.example/store/app/pizza/id1?mt=8"});
    EXPECT_FALSE(cleaner->isWalking());
    settle();
    EXPECT_TRUE(receiver_->urls.empty());
    EXPECT_TRUE(requestLog().empty());
}

// With n=2 the server redirects twice before the landing page answers; the address handed over is
// the second one, cleaned, and the walk takes exactly three requests.
TEST_F(ITunesURLCleanerTest, ChainYieldsTheLastAddressThatRedirected) {
    // Three addresses: the first and the second redirect, the third answers.
    std::string third = server().baseURL() + "/static/pages/landing.html";
    auto urls = clean(server().baseURL() + "/redirect?n=2&to=" + third);
    EXPECT_EQ(urls, std::vector<std::string>{"http://apps.tollystore.example/redirect?n=1&to=" + third});
    EXPECT_EQ(requestLog().size(), 3u);
    // The cleaner hands the address over; it opens nothing itself.
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
}

// One server redirect leads to a store-host link; the walk stops there and hands over that link
// cleaned.
TEST_F(ITunesURLCleanerTest, StoreLinkOfAnAdRedirectsIntoTheStorePage) {
    // What an "itunes" ad's click answer names: the server, then the store link, then its page.
    auto urls = clean(server().baseURL() + "/redirect?n=1&to=" + server().storeBaseURL() +
                      "/store/app/tollywump-pro/id284417350?mt=8");
    EXPECT_EQ(urls, std::vector<std::string>{"http://apps.tollystore.example/store/app/tollywump-pro/id284417350?mt=8"});
}

// When the first answer is not a redirect, the given address itself is handed over, cleaned.
TEST_F(ITunesURLCleanerTest, AddressThatDoesNotRedirectIsCleanedAsItIs) {
    auto urls = clean(server().baseURL() + "/static/pages/landing.html?ref=aff");
    EXPECT_EQ(urls, std::vector<std::string>{"http://apps.tollystore.example/static/pages/landing.html?ref=aff"});
}

// A refused connection and an itms link that cannot be fetched both hand back the given address as
// it was, not cleaned.
TEST_F(ITunesURLCleanerTest, FailedWalkHandsOverTheGivenAddressUnchanged) {
    for (std::string url : {refusedBaseURL() + "/r?x=1", std::string("itms://phobos.example/app/id1")}) {
        SCOPED_TRACE(url);
        receiver_->urls.clear();
        EXPECT_EQ(clean(url), std::vector<std::string>{url});
    }
}

// delay=0.2 makes the server hold back its first answer, so the cleaner is still walking when it
// is cancelled; settling 0.5 s lets that answer arrive, yet nothing is delivered.
TEST_F(ITunesURLCleanerTest, CancelledWalkDeliversNothing) {
    auto cleaner = TapvertITunesURLCleaner::create(
        *URL::parse(server().baseURL() + "/redirect?n=1&delay=0.2&to=" + server().baseURL() + "/static/pages/landing.html"),
        receiver_);
    EXPECT_TRUE(cleaner->isWalking());
    cleaner->cancel();
    settle(0.5);
    EXPECT_TRUE(receiver_->urls.empty());
}

} // namespace
} // namespace adscoretest
