#pragma once
// Turns a store link into a plain store address. An affiliate or tracking address may
// redirect several times before it reaches the store; the cleaner walks that chain itself
// and hands its delegate the address of the last response that redirected, rebuilt on the
// store's canonical host. An address already on a store host is rebuilt and opened at once.
//
// Hosts: four store hosts (the first is the canonical one) and, for routing store links,
// one affiliate-redirector host besides them. Matching is exact and case-sensitive. Tests
// and the local ad server add loopback names to either set.
//
// The delegate (held weakly) owns the cleaner while it runs; the cleaner keeps itself alive
// until its callback has returned. Main thread only.

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class HTTPConnection;
}

namespace tapvert {

class TapvertITunesURLCleaner;

class TapvertITunesURLCleanerDelegate {
public:
    virtual ~TapvertITunesURLCleanerDelegate() = default;
    virtual void cleaner(TapvertITunesURLCleaner& cleaner, const platform::URL& url) = 0;
};

class TapvertITunesURLCleaner : public std::enable_shared_from_this<TapvertITunesURLCleaner> {
public:
    static constexpr const char* kStoreHosts[] = {
        "apps.tollystore.example",
        "store.tollystore.example",
        "buy.tollystore.example",
        "phobos.tollystore.example",
    };
    static constexpr const char* kCanonicalStoreHost = "apps.tollystore.example";
    static constexpr const char* kAffiliateHost = "click.tollystore-partners.example";
    // How the system URL policy names the cleaner's results when it refuses one.
    static constexpr const char* kLogSource = "the store link cleaner";

    // A store link: its host is a store host or the affiliate host, or its scheme is "itms".
    static bool isITunesURL(const platform::URL& url);
    // Not on a store host, so it may redirect before it reaches the store.
    static bool iTunesURLMightHaveRedirects(const platform::URL& url);
    // "http://" + canonical host + path + "?" + query (nothing after "?" when there is none).
    static platform::URL cleanITunesURLWithURL(const platform::URL& url);

    // Starts at once: walks the redirects, or opens the cleaned address through the
    // application right away (without telling the delegate) when there can be none.
    static std::shared_ptr<TapvertITunesURLCleaner> create(const platform::URL& url,
                                                           std::weak_ptr<TapvertITunesURLCleanerDelegate> delegate);
    ~TapvertITunesURLCleaner();
    TapvertITunesURLCleaner(const TapvertITunesURLCleaner&) = delete;
    TapvertITunesURLCleaner& operator=(const TapvertITunesURLCleaner&) = delete;

    // Stops the walk; no result follows.
    void cancel();
    const platform::URL& userProvidedURL() const { return userProvidedURL_; }
    // Still owes its delegate a result (a chain being walked, or an answer about to be sent).
    bool isWalking() const { return connection_ != nullptr || deliveryPending_; }

    // Extends the host sets for the rest of the process (loopback names in tests and with the
    // local ad server). A store host also counts as a store-link host.
    static void addStoreHost(const std::string& host);
    static void addAffiliateHost(const std::string& host);
    static void resetHostsForTesting();

private:
    TapvertITunesURLCleaner(const platform::URL& url, std::weak_ptr<TapvertITunesURLCleanerDelegate> delegate);
    void start();
    void deliver(const platform::URL& url);

    platform::URL userProvidedURL_;
    std::optional<platform::URL> redirectFreeITunesURL_;
    std::unique_ptr<platform::HTTPConnection> connection_;
    bool deliveryPending_ = false;
    std::weak_ptr<TapvertITunesURLCleanerDelegate> delegate_;
};

} // namespace tapvert
