// Feeds arbitrary click answers through the ad and its controller's dispatch. The input's
// first line names the ad's action ("url", "canvas", "call", "contact", "app", ...); the rest
// is the body of the answer as the server could send it. Every confirmation shown is accepted
// (Call, Add). Nothing reaches the desktop: without a display, web destinations go to the
// application's URL handler, which only records; the address book is a file in a scratch
// folder; every HTTP exchange goes to a proxy that is not there.
//
// Besides the sanitizers' checks it holds the dispatch to its promises: a click opens at most
// one destination, only one the system URL policy allows, and an added contact leaves an
// address book that reads back with exactly that one organization entry.

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertSystemURLPolicy.h"
#include "platform/contacts/AddressBook.h"
#include "platform/contacts/VCardFileAddressBook.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPConnection.h"
#include "platform/ui/controls/ModalPanel.h"
#include "platform/ui/core/Application.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A loopback port nothing listens on: bound, read and closed again.
int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string& documents() {
    static std::string folder;
    return folder;
}

void setUpOnce() {
    // No window and no desktop handler, whatever the caller's session offers.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    gchar* folder = g_dir_make_tmp("tollywump-click-fuzz-XXXXXX", nullptr);
    if (!folder) std::abort();
    documents() = folder;
    g_free(folder);
    std::atexit([] {
        g_remove(platform::AddressBook::vcardFilePath().c_str());
        g_rmdir(documents().c_str());
    });
    platform::FileSystem::setDocumentsDirectoryOverride(documents());
    platform::AddressBook::setStoreForTesting(platform::AddressBook::Store::VCardFile);
    platform::HTTPConnection::setProxyForTesting("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    platform::Application::shared().setLaunchesURLs(false);
    auto& loop = platform::RunLoop::main();
    loop.useManualClock();
    loop.setSettleLimit(1.0);
}

void checkAddressBook() {
    const std::string path = platform::AddressBook::vcardFilePath();
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return;
    std::vector<platform::AddressBookRecord> records;
    platform::Error error;
    platform::VCardFileAddressBook book(path);
    if (!book.copyAllPeople(records, error)) __builtin_trap();
    if (records.size() != 1 || records[0].kind != platform::RecordKind::Organization) __builtin_trap();
    g_remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    static platform::LogCapture quiet; // the log is read by no one here; keep the terminal for findings
    quiet.clear();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string action(newline == std::string_view::npos ? std::string_view() : input.substr(0, newline));
    const std::string body(newline == std::string_view::npos ? input : input.substr(newline + 1));

    auto& loop = platform::RunLoop::main();
    auto& application = platform::Application::shared();
    {
        json::JSONDictionary adResponse{{"text", json::JSONValue::fromUTF8("Fuzzed ad")},
                                        {"8", json::JSONValue::fromUTF8("Fuzzed title")}};
        if (newline != std::string_view::npos) adResponse.set("6", json::JSONValue::fromUTF8(action));
        auto controller = tapvert::TapvertController::create();
        auto ad = tapvert::TapvertAd::loadedAdForTesting(adResponse, {}, {});
        ad->setAdDelegate(controller);
        ad->receiveClickAnswerForTesting(body);
        loop.runUntilIdle();
        for (const auto& panel : platform::ModalPanel::shownPanels()) panel->clickButtonAtIndex(panel->defaultButtonIndex());
        loop.advance(1.0); // downloads the answer started fail at the missing proxy
        if (auto cleaner = controller->storeLinkCleaner()) cleaner->cancel();
        platform::ModalPanel::dismissAllForTesting();
        loop.runUntilIdle();
    }

    const auto& opened = application.openedURLs();
    if (opened.size() > 1) __builtin_trap();
    for (const auto& text : opened) {
        auto url = platform::URL::parse(text);
        if (!url || !tapvert::TapvertSystemURLPolicy::allows(*url)) __builtin_trap();
    }
    checkAddressBook();
    application.resetForTesting();
    application.setLaunchesURLs(false);
    return 0;
}
