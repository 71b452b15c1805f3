// 1,000 sequential GETs of a 1 KB file from the local ad server on loopback: through the ad
// library's download (HTTPConnection underneath), and through libsoup directly with the same
// headers. The server runs in-process on a thread of its own; both clients run on the main
// loop. The ratio of the two times is our layer's overhead.

#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserLocale.h"
#include "tools/devserver/DevServerThread.h"

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Each timed iteration makes this many requests one after another, so items per second counts
// requests, not iterations.
constexpr int kRequestsPerIteration = 1000;
// Every answer must be exactly this size; any other size stops the benchmark with an error, so
// both clients are timed on the same work.
constexpr size_t kBodySize = 1024;

// The documents directory and locale overrides are set before the server thread starts and before
// any download, so caches and the user agent already see them.
struct Fixture {
    std::unique_ptr<devserver::DevServerThread> server;
    std::string url; // a 1,024-byte strings file

    Fixture() {
        // Caches (the user agent reads the locale through the localizer) go to a scratch place.
        char* documents = g_dir_make_tmp("net-bench-XXXXXX", nullptr);
        platform::FileSystem::setDocumentsDirectoryOverride(std::string(documents));
        g_free(documents);
        platform::UserLocale::setOverride(platform::UserLocale{{"fr"}, "fr_FR"});
        platform::RunLoop::main();
        std::string error;
        server = devserver::DevServerThread::start(devserver::DevServerOptions(), error);
        // There is no server to measure without, so the whole program exits with status 1 instead
        // of skipping one benchmark.
        if (!server) {
            std::fprintf(stderr, "net_bench: cannot start the local ad server: %s\n", error.c_str());
            std::exit(1);
        }
        url = server->baseURL() + "/static/iphone/i18n/20090605/fr.strings";
    }
};

Fixture& fixture() {
    // Made on the first call from either benchmark and never deleted, so the server thread lives
    // for the whole run and static destruction at exit never touches it.
    static Fixture* value = new Fixture();
    return *value;
}

// Blocks on the main context one dispatch at a time until a callback sets `done`; there is no
// timeout, so a request that never completes hangs the run.
void runMainLoopUntil(const bool& done) {
    GMainContext* context = platform::RunLoop::main().context();
    while (!done) g_main_context_iteration(context, TRUE);
}

void BM_TapvertURLDownload(benchmark::State& state) {
    const std::string& url = fixture().url;
    // Only the lifetime of this object matters to the download; its value is never read.
    auto token = std::make_shared<int>(0); // the delegate: any live object
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequestsPerIteration; ++i) {
            bool done = false;
            bool succeeded = false;
            auto download = tapvert::TapvertURLDownload::create();
            download->setDelegate(token);
            // The callbacks capture locals by reference, which is sound only because
            // runMainLoopUntil returns before those locals go out of scope.
            download->setSuccessSelector([&](const std::shared_ptr<tapvert::TapvertURLDownload>& d) {
                bytes = d->data() ? d->data()->size() : 0;
                succeeded = true;
                done = true;
            });
            download->setFailureSelector([&](const std::shared_ptr<tapvert::TapvertURLDownload>&) { done = true; });
            download->loadContentsOfURLAtString(url);
            runMainLoopUntil(done);
            download->cancel();
            // The failure selector sets only `done`, so `succeeded` stays false and the run stops;
            // `bytes` is checked against 1,024.
            if (!succeeded || bytes != kBodySize) {
                state.SkipWithError("a download failed");
                return;
            }
        }
    }
    // For example, 3 iterations report 3,000 items.
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}

struct DirectRequest {
    bool done = false;
    size_t bytes = 0;
    unsigned status = 0;
};

// On a failed send the body is null and `bytes` stays 0, which the size check rejects; the status
// is read from the message once the loop returns.
void onSentAndRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<DirectRequest*>(data);
    platform::GErrorPtr error;
    platform::GBytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, error.out()));
    request->bytes = body ? g_bytes_get_size(body.get()) : 0;
    request->done = true;
}

void BM_LibsoupDirect(benchmark::State& state) {
    const std::string& url = fixture().url;
    auto session = platform::GObjectPtr<SoupSession>::adopt(soup_session_new());
    const std::string& userAgent = tapvert::TapvertURLDownload::userAgent();
    std::string identifier = platform::Device::current().uniqueIdentifier.value_or("");
    for (auto _ : state) {
        for (int i = 0; i < kRequestsPerIteration; ++i) {
            DirectRequest request;
            auto message = platform::GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", url.c_str()));
            SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
            soup_message_headers_append(headers, "USER-AGENT", userAgent.c_str());
            // The identifier header is left out when the device has none, just as an empty value
            // would otherwise be sent.
            if (!identifier.empty()) soup_message_headers_append(headers, "X-TAPVERT-ISU", identifier.c_str());
            soup_session_send_and_read_async(session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr,
                                             &onSentAndRead, &request);
            // `request` is on the stack, and its address passed as callback data stays valid
            // because the loop waits here until the callback has set `done`.
            runMainLoopUntil(request.done);
            request.status = soup_message_get_status(message.get());
            if (request.status != 200 || request.bytes != kBodySize) {
                state.SkipWithError("a request failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestsPerIteration);
}

// MinTime asks for at least one second of runs, and every run is 1,000 requests.
BENCHMARK(BM_TapvertURLDownload)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibsoupDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
