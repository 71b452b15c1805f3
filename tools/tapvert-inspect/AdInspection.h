#pragma once
// What the ad and click subcommands share: their options, a publisher delegate that answers
// with them, and the names tapvert-inspect prints for an ad's states and media.
// Main thread only.

#include "ads/core/TapvertDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace inspect {

struct AdOptions {
    bool testAd = false;                 // --test
    std::optional<std::string> action;   // --action A (with --test: the test ad's action)
    std::optional<std::string> keywords; // --keywords K
    std::optional<std::string> pngPath;  // --png FILE (ad only)
    std::optional<double> at;            // --at SECONDS (ad only): draw that long after the first draw
};

// Reads the options; `allowPng` for the ad command. On a bad word prints the usage error and
// answers false.
bool parseAdOptions(const std::vector<std::string>& arguments, bool allowPng, AdOptions& options);

class InspectPublisher : public tapvert::TapvertDelegate {
public:
    static constexpr const char* kPublisherId = "a1f0c3e9d27b58a";
    explicit InspectPublisher(AdOptions options) : options_(std::move(options)) {}

    std::optional<std::string> publisherId() override { return std::string(kPublisherId); }
    bool useTestAd() override { return options_.testAd; }
    std::optional<std::string> testAdAction() override { return options_.action; }
    std::optional<std::string> keywords() override { return options_.keywords; }

private:
    AdOptions options_;
};

std::string stateName(int state);   // "3 (request sent)"
std::string mediumName(int medium); // "0 (text)"

} // namespace inspect
