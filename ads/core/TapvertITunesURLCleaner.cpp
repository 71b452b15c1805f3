/*
 * Decides whether an address is a store link, rebuilds store links on the canonical store host,
 * and follows the redirect chain of any address that may redirect before it hands the result to a
 * delegate. The host sets live in one process-wide Hosts object guarded by hostsMutex. The
 * matchers read it and the add methods extend it. A cleaner is made only through create, which
 * puts it in a shared_ptr before start runs, because start and the connection's callbacks reach it
 * through weak pointers. Every delegate result goes through deliver.
 */
#include "ads/core/TapvertITunesURLCleaner.h"

#include "ads/core/TapvertSystemURLPolicy.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPConnection.h"

#include <algorithm>
#include <mutex>

namespace tapvert {

namespace {

struct Hosts {
    // Assigning a fresh Hosts restores exactly these built-in hosts and drops any added names.
    std::vector<std::string> store{std::begin(TapvertITunesURLCleaner::kStoreHosts),
                                   std::end(TapvertITunesURLCleaner::kStoreHosts)};
    std::vector<std::string> affiliate{TapvertITunesURLCleaner::kAffiliateHost};
};

std::mutex hostsMutex;
Hosts& hosts() {
    // Allocated once and never freed, so the sets stay usable during static destruction at process
    // exit.
    static auto* value = new Hosts();
    return *value;
}

bool contains(const std::vector<std::string>& list, const std::string& host) {
    return std::find(list.begin(), list.end(), host) != list.end();
}

bool isStoreHost(const std::string& host) {
    std::lock_guard lock(hostsMutex);
    return contains(hosts().store, host);
}

bool isAffiliateHost(const std::string& host) {
    std::lock_guard lock(hostsMutex);
    return contains(hosts().affiliate, host);
}

} // namespace

void TapvertITunesURLCleaner::addStoreHost(const std::string& host) {
    std::lock_guard lock(hostsMutex);
    if (!contains(hosts().store, host)) hosts().store.push_back(host);
}

void TapvertITunesURLCleaner::addAffiliateHost(const std::string& host) {
    std::lock_guard lock(hostsMutex);
    if (!contains(hosts().affiliate, host)) hosts().affiliate.push_back(host);
}

void TapvertITunesURLCleaner::resetHostsForTesting() {
    std::lock_guard lock(hostsMutex);
    hosts() = Hosts();
}

bool TapvertITunesURLCleaner::isITunesURL(const platform::URL& url) {
    // Any scheme on a store or affiliate host counts, and an itms address counts whatever its
    // host.
    return isStoreHost(url.host()) || isAffiliateHost(url.host()) || url.scheme() == "itms";
}

bool TapvertITunesURLCleaner::iTunesURLMightHaveRedirects(const platform::URL& url) {
    // True alike for affiliate hosts, unknown hosts and itms addresses whose host is not a store
    // host.
    return !isStoreHost(url.host());
}

platform::URL TapvertITunesURLCleaner::cleanITunesURLWithURL(const platform::URL& url) {
    std::string text = std::string("http://") + kCanonicalStoreHost + url.path() + "?" + url.query().value_or("");
    if (auto cleaned = platform::URL::parse(text)) return *cleaned;
    // The parts came from a parsed URL, so this is not expected; keep the canonical host.
    return *platform::URL::parse(std::string("http://") + kCanonicalStoreHost + "/?");
}

std::shared_ptr<TapvertITunesURLCleaner> TapvertITunesURLCleaner::create(
    const platform::URL& url, std::weak_ptr<TapvertITunesURLCleanerDelegate> delegate) {
    // start runs only after this, because weak_from_this yields a live pointer only once a
    // shared_ptr owns the object.
    std::shared_ptr<TapvertITunesURLCleaner> cleaner(new TapvertITunesURLCleaner(url, std::move(delegate)));
    cleaner->start();
    return cleaner;
}

TapvertITunesURLCleaner::TapvertITunesURLCleaner(const platform::URL& url,
                                                 std::weak_ptr<TapvertITunesURLCleanerDelegate> delegate)
    : userProvidedURL_(url), delegate_(std::move(delegate)) {}

TapvertITunesURLCleaner::~TapvertITunesURLCleaner() { cancel(); }

void TapvertITunesURLCleaner::start() {
    if (!iTunesURLMightHaveRedirects(userProvidedURL_)) {
        // This path never calls the delegate, and it leaves connection_ empty, so isWalking is
        // false at once.
        TapvertSystemURLPolicy::openURL(cleanITunesURLWithURL(userProvidedURL_), kLogSource);
        return;
    }

    std::weak_ptr<TapvertITunesURLCleaner> weak = weak_from_this();
    platform::HTTPConnection::Client client;
    client.willRedirect = [weak](const platform::HTTPResponse& redirectResponse, const platform::URL&) {
        // Each redirect overwrites the last one. If A redirects to B and B redirects to C, the
        // value ends as B, the last address that answered with a redirect.
        if (auto self = weak.lock()) self->redirectFreeITunesURL_ = redirectResponse.url;
    };
    client.didFinishLoading = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // With no redirect seen, the user's own address is cleaned instead.
        self->deliver(cleanITunesURLWithURL(self->redirectFreeITunesURL_.value_or(self->userProvidedURL_)));
    };
    client.didFail = [weak](const platform::Error&) {
        // The given address still goes to the delegate, unchanged, so the click is not lost.
        if (auto self = weak.lock()) self->deliver(self->userProvidedURL_);
    };
    connection_ = platform::HTTPConnection::start(platform::HTTPRequest(userProvidedURL_), std::move(client));
    // A scheme HTTP cannot load ("itms") fails at once: the address goes out unchanged.
    // The owner keeps the cleaner only while it is walking, so it must count as walking until
    // the posted answer is out, or the answer dies with it.
    if (!connection_) {
        // Posting instead of delivering here keeps the callback out of create, so the owner
        // already holds the returned cleaner when the callback fires.
        deliveryPending_ = true;
        std::weak_ptr<TapvertITunesURLCleaner> later = weak;
        platform::RunLoop::main().post([later] {
            if (auto self = later.lock()) self->deliver(self->userProvidedURL_);
        });
    }
}

void TapvertITunesURLCleaner::deliver(const platform::URL& url) {
    // Keeps the cleaner alive while the delegate runs, since the delegate may drop its own
    // reference in the callback.
    auto self = shared_from_this();
    // Cleared before the callback, so isWalking is already false inside it.
    connection_.reset();
    deliveryPending_ = false;
    if (auto delegate = delegate_.lock()) delegate->cleaner(*this, url);
}

void TapvertITunesURLCleaner::cancel() {
    if (connection_) connection_->cancel();
    connection_.reset();
    deliveryPending_ = false;
    // Dropping the delegate also silences a delivery already posted to the run loop, because
    // deliver then finds no delegate.
    delegate_.reset();
}

} // namespace tapvert
