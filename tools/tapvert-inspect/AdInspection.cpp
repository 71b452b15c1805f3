/*
 * Reads the options that the ad and click commands share into AdOptions, and gives the printable
 * names of an ad's numeric states and media. Words are taken left to right, and an option that
 * needs a value consumes the word after it. The rules that link options are checked only after
 * every word is read, so the order of the options does not matter to them. Both name functions
 * keep the raw number and add a name only when they know one.
 */
#include "tools/tapvert-inspect/AdInspection.h"

#include "ads/core/TapvertAd.h"
#include "tools/tapvert-inspect/InspectOutput.h"

#include <cstdlib>

namespace inspect {

bool parseAdOptions(const std::vector<std::string>& arguments, bool allowPng, AdOptions& options) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Moves i past the value, so the loop does not see the value as a word of its own. An
        // option given twice keeps its last value.
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= arguments.size()) {
                printUsageError(word + " needs a value");
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (word == "--test") {
            options.testAd = true;
        } else if (word == "--action") {
            if (!value(options.action)) return false;
        } else if (word == "--keywords") {
            if (!value(options.keywords)) return false;
        } else if (word == "--png" && allowPng) {
            if (!value(options.pngPath)) return false;
        } else if (word == "--at" && allowPng) {
            std::optional<std::string> text;
            if (!value(text)) return false;
            char* end = nullptr;
            double seconds = std::strtod(text->c_str(), &end);
            // A frame within a day of the first draw; anything else is a typo.
            if (end == text->c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 86400)) {
                printUsageError("--at needs seconds from 0 to 86400, not " + *text);
                return false;
            }
            options.at = seconds;
        } else {
            printUsageError("unknown argument " + word);
            return false;
        }
    }
    // These checks run after the loop, so "--at 2 --png f" is as good as "--png f --at 2".
    if (options.at && !options.pngPath) {
        printUsageError("--at needs --png (it says when to draw)");
        return false;
    }
    if (options.action && !options.testAd) {
        printUsageError("--action needs --test (only test ads take an action)");
        return false;
    }
    return true;
}

std::string stateName(int state) {
    static const char* const names[] = {"new", "loading browser icons", "ready to request", "request sent",
                                        "loading images", "loading markup", "ready", "failed", "clicking"};
    std::string name = std::to_string(state);
    // The bound 8 must match the nine entries of names. For example, 3 gives "3 (request sent)"
    // and 12 gives just "12".
    if (state >= 0 && state <= 8) name += std::string(" (") + names[state] + ")";
    return name;
}

std::string mediumName(int medium) {
    switch (medium) {
    case tapvert::TapvertAd::kMediumText: return "0 (text)";
    case tapvert::TapvertAd::kMediumImageBanner: return "1 (image banner)";
    case tapvert::TapvertAd::kMediumSearch: return "2 (search)";
    // An unknown medium is shown as its bare number.
    default: return std::to_string(medium);
    }
}

} // namespace inspect
