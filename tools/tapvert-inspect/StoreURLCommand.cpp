// store-url URL: how the store link cleaner sees URL, and what it hands over in the end.

#include "ads/core/TapvertITunesURLCleaner.h"
#include "platform/ui/core/Application.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <memory>
#include <optional>

namespace inspect {
namespace {

// Records the URL the cleaner hands to its delegate.
class Receiver : public tapvert::TapvertITunesURLCleanerDelegate {
public:
    std::optional<std::string> resolved;
    void cleaner(tapvert::TapvertITunesURLCleaner&, const platform::URL& url) override {
        resolved = url.absoluteString();
    }
};

const char* yesNo(bool value) { return value ? "yes" : "no"; }

int runStoreURL(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        printUsageError("store-url takes one URL");
        return kExitUsage;
    }
    auto url = platform::URL::parse(arguments[0]);
    if (!url) {
        printUsageError("not a URL: " + arguments[0]);
        return kExitUsage;
    }
    using Cleaner = tapvert::TapvertITunesURLCleaner;
    // These three answers come from the parsed URL alone, before the cleaner requests anything.
    printField("store link", yesNo(Cleaner::isITunesURL(*url)));
    printField("may redirect", yesNo(Cleaner::iTunesURLMightHaveRedirects(*url)));
    printField("cleaned", Cleaner::cleanITunesURLWithURL(*url).absoluteString());

    // The cleaner opens store addresses itself; here that is only recorded.
    auto& application = platform::Application::shared();
    // With launching off, URLs the cleaner opens are only recorded in openedURLs.
    application.setLaunchesURLs(false);
    // Only URLs opened after this count are counted, so URLs opened earlier in the process are
    // ignored.
    size_t openedBefore = application.openedURLs().size();
    auto receiver = std::make_shared<Receiver>();
    // Held in a local for the whole wait below.
    auto cleaner = Cleaner::create(*url, receiver);
    // The wait ends on either hand-over: the delegate call or a newly opened URL.
    runUntil([&] { return receiver->resolved || application.openedURLs().size() > openedBefore; }, kLongestWait);

    // The delegate's URL is preferred; otherwise the last URL opened is used.
    if (receiver->resolved) {
        printField("resolved", *receiver->resolved);
    } else if (application.openedURLs().size() > openedBefore) {
        printField("resolved", application.openedURLs().back());
    } else {
        // The field is still printed, empty, so a script always finds it; the exit status is 1.
        printField("resolved", "");
        return kExitFailure;
    }
    return kExitSuccess;
}

const InspectCommandRegistration registration{
    {"store-url", "URL",
     "whether URL is a store link and may redirect, its cleaned form, and the URL handed over after the redirects",
     &runStoreURL}};

} // namespace
} // namespace inspect
