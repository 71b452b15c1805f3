#pragma once
// The local ad server: one libsoup SoupServer on loopback that plays both the ad server
// (ads, clicks, pixels, suggestions, acquisition reports) and the static-content server
// (icons, ad images, strings files, the canvas page), plus redirect chains, a store-like
// host, fault injection and a request log. The paths are listed in README.md.
//
// Lives in a shared_ptr (create()); runs on the main context that is the thread default
// when start() is called, and must be used and destroyed on that thread. DevServerThread
// runs one on a thread of its own.

#include "tools/devserver/AdCatalog.h"
#include "tools/devserver/DevRequest.h"
#include "tools/devserver/DevResponse.h"
#include "tools/devserver/DevServerOptions.h"
#include "tools/devserver/FaultInjection.h"
#include "tools/devserver/RequestLog.h"
#include "tools/devserver/StaticContent.h"

#include "platform/foundation/GLibPtr.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

namespace devserver {

class DevServer : public std::enable_shared_from_this<DevServer> {
public:
    static std::shared_ptr<DevServer> create(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Loads the content and starts listening. REQUIRES: called once.
    bool start(std::string& error);

    unsigned port() const { return port_; }
    // "http://HOST:PORT" with the host it was asked to listen on.
    std::string baseURL() const;
    // The same port on "localhost": the store-like host, so store links can be told from
    // the ad server's own pages by host name.
    std::string storeBaseURL() const;
    const RequestLog& requestLog() const { return log_; }

private:
    explicit DevServer(DevServerOptions options);

    static void onRequest(SoupServer*, SoupServerMessage*, const char* path, GHashTable* query, gpointer weakSelf);
    void handle(SoupServerMessage* message);
    DevRequest readRequest(SoupServerMessage* message) const;
    DevResponse route(const DevRequest& request, Faults& faults);
    DevResponse control(const DevRequest& request);
    DevResponse redirectChain(const DevRequest& request) const;
    DevResponse index() const;
    void answerAfterDelay(SoupServerMessage* message, DevRequest request, DevResponse response, Faults faults);
    void answer(SoupServerMessage* message, const DevRequest& request, DevResponse response, const Faults& faults);

    static void writeStreamed(SoupServerMessage* message, const DevResponse& response, size_t length);
    static void writeTruncated(SoupServerMessage* message, const DevResponse& response, size_t bytesToSend);
    void writeDripping(SoupServerMessage* message, const DevResponse& response, double secondsPerByte);

    DevServerOptions options_;
    platform::GObjectPtr<SoupServer> server_;
    GMainContext* context_ = nullptr; // not owned: the thread default at start()
    unsigned port_ = 0;
    RequestLog log_;
    FaultInjection faults_;
    AdCatalog ads_;
    StaticContent static_;
    std::vector<platform::GSourcePtr> delayed_; // pending delayed answers
};

} // namespace devserver
