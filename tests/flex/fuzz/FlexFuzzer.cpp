// Feeds arbitrary markup, as JSON text, through the value conversions and the builder to one
// drawn frame and one a second later. Besides the sanitizers' checks it holds the builder to
// its promise: a markup object always ends in exactly one report, at once when it names no
// asset. The asset table is left out (its entries would go to the network); an asset table
// that is not an object stays, since it fails the ad before any download.

#include "ads/flex/TapvertFlexAd.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "json/JSONDeserializer.h"
#include "platform/foundation/RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class CountingOwner : public tapvert::TapvertFlexAdDelegate {
public:
    int reports = 0;
    void flexAdDidLoad(tapvert::TapvertFlexAd&) override { ++reports; }
    void flexAd(tapvert::TapvertFlexAd&, const platform::Error&) override { ++reports; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        platform::RunLoop::main().useManualClock();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json::JSONError error;
    json::JSONValue parsed = json::JSONDeserializer::deserializeAsDictionary(text, &error);
    if (!parsed.isDictionary()) return 0;
    json::JSONDictionary markup = parsed.dictionary();
    if (const json::JSONValue* assets = markup.find("$"); assets && assets->isDictionary()) markup.remove(u"$");

    auto owner = std::make_shared<CountingOwner>();
    auto flexAd = tapvert::TapvertFlexAd::create(markup, owner, {}, platform::Rect(0, 0, 320, 48));
    if (owner->reports != 1) __builtin_trap();
    auto container = flexAd->containerView();
    auto& loop = platform::RunLoop::main();
    container->snapshot(2.0, loop.now());
    loop.advance(1.0);
    container->snapshot(2.0, loop.now());
    return 0;
}
