#pragma once
// TapvertFlexAd: an ad drawn from the server's markup, a compact description of a small view
// tree (labels, images, gradients, plain boxes, swipeable pages), the images it needs (the
// asset table) and the layer animations its views run. It downloads the assets, builds the
// views into a TapvertFlexAdContainerView and reports to its delegate.
//
// Markup is read leniently: every value has a default, and whatever cannot be read falls
// back to it (the conversions below never fail). Only an asset table that is not an object,
// or a failed asset download, fails the ad.
//
// Hostile markup is bounded: at most kMaximumViewCount views are built per ad (the rest are
// left out), pages nest at most kMaximumPageNesting deep, a label keeps at most
// kMaximumLabelLength bytes of text, a frame's numbers are held within ±kMaximumCoordinate
// (a size within 0 ... kMaximumCoordinate), and an animation keeps at most
// kMaximumKeyframeCount values; asset bodies are bounded by the download itself.
//
// Ownership: the ad record owns the flex ad; the flex ad owns its downloads and, until it
// is shown, its container. Both delegates are weak. The flex ad keeps itself alive while it
// reports, so the delegate may drop it inside the callback. Main thread only.

#include "ads/flex/TapvertFlexAdDelegate.h"
#include "json/JSONValue.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Transform3D.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/AnimationValue.h"
#include "platform/ui/animation/MediaTimingFunction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class View;
}

namespace tapvert {

class TapvertDelegate;
class TapvertFlexAdContainerView;
class TapvertURLDownload;

class TapvertFlexAd : public std::enable_shared_from_this<TapvertFlexAd> {
public:
    static constexpr const char* kErrorDomain = "kTapvertFlexAdErrorDomain";
    enum ErrorCode : long { kAssetTableNotAnObject = -1 };

    static constexpr size_t kMaximumViewCount = 2000;
    static constexpr int kMaximumPageNesting = 4;
    static constexpr size_t kMaximumLabelLength = 4096;
    static constexpr double kMaximumCoordinate = 100000;
    static constexpr size_t kMaximumKeyframeCount = 1000;
    // A label font larger than this is held at it (a huge size makes text layout crawl).
    static constexpr float kMaximumFontSize = 1000;

    // Builds at once: a markup without assets reports flexAdDidLoad() before create() returns.
    static std::shared_ptr<TapvertFlexAd> create(const json::JSONDictionary& markup,
                                                 std::weak_ptr<TapvertFlexAdDelegate> delegate,
                                                 std::weak_ptr<TapvertDelegate> tapvertDelegate,
                                                 const platform::Rect& frame);
    ~TapvertFlexAd();
    TapvertFlexAd(const TapvertFlexAd&) = delete;
    TapvertFlexAd& operator=(const TapvertFlexAd&) = delete;

    std::shared_ptr<TapvertFlexAdContainerView> containerView() const {
        return containerView_ ? containerView_ : shownContainerView_.lock();
    }
    // The container, for showing it: from now on its superview owns it (it owns the ad
    // record, which owns this flex ad) and the flex ad only refers to it.
    std::shared_ptr<TapvertFlexAdContainerView> takeContainerView();
    // Asset bytes by key while loading; emptied once the views are built.
    const std::map<std::string, std::string>& assets() const { return assets_; }
    const std::set<std::shared_ptr<TapvertURLDownload>>& downloads() const { return downloads_; }
    // The markup until the views are built; none afterwards.
    const std::optional<json::JSONDictionary>& decodedMarkup() const { return decodedMarkup_; }
    bool loaded() const { return loaded_; }

    // ---- value conversions: the raw markup value (none when absent) and a default ----
    static float floatWithValue(const json::JSONValue& value, float defaultValue);
    static int32_t integerWithValue(const json::JSONValue& value, int32_t defaultValue);
    static bool boolWithValue(const json::JSONValue& value, bool defaultValue);
    static platform::Rect rectWithValue(const json::JSONValue& value, const platform::Rect& defaultValue);
    static platform::Point pointWithValue(const json::JSONValue& value, platform::Point defaultValue);
    static platform::Size sizeWithValue(const json::JSONValue& value, platform::Size defaultValue);
    static std::optional<platform::Color> colorWithValue(const json::JSONValue& value,
                                                         std::optional<platform::Color> defaultValue);
    static platform::AffineTransform affineTransformWithValue(const json::JSONValue& value,
                                                              const platform::AffineTransform& defaultValue);
    static platform::Transform3D transform3DWithValue(const json::JSONValue& value,
                                                      const platform::Transform3D& defaultValue);
    static platform::MediaTimingFunction timingFunctionWithValue(const json::JSONValue& value,
                                                                 platform::MediaTimingFunctionName defaultValue);
    static platform::FillMode fillModeWithValue(const json::JSONValue& value, platform::FillMode defaultValue);

    // A value-type code ("F", "R", "P", "S", "AT", "T3") to its boxed default, or none.
    using DefaultValueProvider = std::function<std::optional<platform::AnimationValue>(std::string_view type)>;
    // The value read as `type`, over the provider's default; none for an unknown type. The
    // provider is asked on every call, also for unknown types.
    static std::optional<platform::AnimationValue> valueOfType(std::string_view type, const json::JSONValue& value,
                                                               const DefaultValueProvider& defaultValueProvider);
    static std::optional<platform::AnimationValue> defaultAnimationFromValueWithValueType(std::string_view type);
    static std::optional<platform::AnimationValue> defaultAnimationToValueWithValueType(std::string_view type);

    // ---- builders, usable on their own (tests, tools) ----
    static std::shared_ptr<platform::BasicAnimation> basicAnimationFromDictionary(const json::JSONDictionary& dictionary);
    static std::shared_ptr<platform::KeyframeAnimation> keyframeAnimationFromDictionary(
        const json::JSONDictionary& dictionary);
    // `properties` null when the markup gives none.
    static std::shared_ptr<platform::AnimationGroup> animationGroupFromArray(const json::JSONArray& array,
                                                                            const json::JSONDictionary* properties);

    // Cached for the life of the process once asked: the publisher's answer, else the default.
    platform::Color primaryTextColor() const;
    platform::Color secondaryTextColor() const;
    platform::Color adBackgroundColor() const;
    // Forgets the cached colours (tests only).
    static void resetCachedColorsForTesting();

private:
    TapvertFlexAd(const json::JSONDictionary& markup, std::weak_ptr<TapvertFlexAdDelegate> delegate,
                  std::weak_ptr<TapvertDelegate> tapvertDelegate, const platform::Rect& frame);

    void buildFlexAd();
    void assetsDidFinishLoading();
    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);
    void didFailWithError(const platform::Error& error);
    void cancelDownloads();

    struct BuildBudget {
        size_t viewsLeft = kMaximumViewCount;
    };
    std::vector<std::shared_ptr<platform::View>> viewsFromArray(const json::JSONValue& array, int pageDepth);
    std::shared_ptr<platform::View> labelFromDictionary(const json::JSONDictionary& element, const platform::Rect& frame);
    std::shared_ptr<platform::View> imageViewFromDictionary(const json::JSONDictionary& element,
                                                            const platform::Rect& frame);
    std::shared_ptr<platform::View> gradientViewFromDictionary(const json::JSONDictionary& element,
                                                               const platform::Rect& frame);
    std::shared_ptr<platform::View> plainViewFromDictionary(const json::JSONDictionary& element,
                                                            const platform::Rect& frame);
    std::shared_ptr<platform::View> pagesViewFromDictionary(const json::JSONDictionary& element,
                                                            const platform::Rect& frame, int pageDepth);

    std::map<std::string, std::string> assets_;
    std::map<std::string, platform::Image> decodedImages_; // an asset decodes once, however often used
    std::weak_ptr<TapvertFlexAdDelegate> delegate_;
    std::weak_ptr<TapvertDelegate> tapvertDelegate_;
    std::shared_ptr<TapvertFlexAdContainerView> containerView_;
    std::weak_ptr<TapvertFlexAdContainerView> shownContainerView_;
    std::optional<json::JSONDictionary> decodedMarkup_;
    std::set<std::shared_ptr<TapvertURLDownload>> downloads_;
    BuildBudget budget_;
    bool loaded_ = false;
    bool reported_ = false;
};

} // namespace tapvert
