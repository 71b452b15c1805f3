// download URL [--post FILE]: one request through the library's download, as an ad would make it.

#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/FileSystem.h"
#include "tools/tapvert-inspect/InspectCommand.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <memory>
#include <optional>

namespace inspect {
namespace {

// Written whole by whichever download callback fires. done tells "no answer" apart from a failure,
// and code is 0 when the failure carries no error.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    size_t bytes = 0;
    long code = 0;
};

int runDownload(const std::vector<std::string>& arguments) {
    std::optional<std::string> url;
    std::optional<std::string> body;
    // The first plain word is the URL, and --post may come before or after it. A second --post
    // replaces the body.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--post") {
            if (i + 1 >= arguments.size()) {
                printUsageError("--post needs a file");
                return kExitUsage;
            }
            // A file that cannot be read is a usage error (2), not a failed request.
            body = platform::FileSystem::readFile(arguments[++i]);
            if (!body) {
                printUsageError("cannot read " + arguments[i]);
                return kExitUsage;
            }
        } else if (!url) {
            url = arguments[i];
        } else {
            printUsageError("download takes one URL");
            return kExitUsage;
        }
    }
    if (!url) {
        printUsageError("download needs a URL");
        return kExitUsage;
    }

    // The callbacks capture the shared pointer by value, so the outcome stays alive for as long as
    // the download holds them.
    auto outcome = std::make_shared<Outcome>();
    auto download = tapvert::TapvertURLDownload::create();
    download->setDelegate(outcome);
    download->setSuccessSelector([outcome](const std::shared_ptr<tapvert::TapvertURLDownload>& d) {
        *outcome = Outcome{true, true, d->data() ? d->data()->size() : 0, 0};
    });
    download->setFailureSelector([outcome](const std::shared_ptr<tapvert::TapvertURLDownload>& d) {
        *outcome = Outcome{true, false, 0, d->error() ? d->error()->code : 0};
    });
    // Without --post, the body is nullopt.
    download->loadContentsOfURLAtString(*url, body);
    runUntil([&] { return outcome->done; }, kLongestWait);

    // There are three results: no answer within kLongestWait, success with a byte count, or
    // failure with the error code.
    if (!outcome->done)
        printField("outcome", "failure none (no answer)");
    else if (outcome->succeeded)
        printField("outcome", "success " + std::to_string(outcome->bytes) + " bytes");
    else
        printField("outcome", "failure " + std::to_string(outcome->code));
    // The target is printed even after a failure or when there was no answer.
    printField("target", download->targetURL());
    download->cancel();
    // Exit 0 only when the download answered and succeeded.
    return outcome->done && outcome->succeeded ? kExitSuccess : kExitFailure;
}

const InspectCommandRegistration registration{
    {"download", "URL [--post FILE]",
     "requests URL (a POST of FILE's bytes with --post); prints the outcome and the trimmed target",
     &runDownload}};

} // namespace
} // namespace inspect
