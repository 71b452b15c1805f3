/*
 * Turns server markup into a tree of banner views with layer animations, after downloading the
 * images its asset table names. create() makes the shared object and calls buildFlexAd(), which
 * starts one download per asset; each success stores bytes in assets_, the last one triggers
 * assetsDidFinishLoading(), and any failure cancels the rest and reports an error. Building walks
 * the markup's "v" array recursively through viewsFromArray() and the per-type builders, all
 * drawing from one view budget. reported_ makes the first outcome final, so exactly one delegate
 * callback is made and later download callbacks are ignored.
 */
#include "ads/flex/TapvertFlexAd.h"

#include "ads/core/TapvertDelegate.h"
#include "ads/core/TapvertURLDownload.h"
#include "ads/flex/TapvertFlexAdContainerView.h"
#include "ads/flex/TapvertGradientView.h"
#include "ads/flex/TapvertImageView.h"
#include "ads/flex/TapvertLabelView.h"
#include "ads/flex/TapvertPagingScrollView.h"
#include "ads/flex/TapvertPlainView.h"
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tapvert {

using json::JSONArray;
using json::JSONDictionary;
using json::JSONValue;
using namespace platform;

namespace {

// The three colours are fixed by the first ad that asks, for the life of the process.
struct CachedColors {
    // Each stays empty until the first TapvertFlexAd asks for that colour.
    std::optional<Color> primaryText, secondaryText, adBackground;
};
// A function-local static, so the cache is created on first use and shared by every ad.
CachedColors& cachedColors() {
    static CachedColors colors;
    return colors;
}

// Absent keys give the markup's none value rather than failing, so callers can pass the result
// straight to the converters.
const JSONValue& lookup(const JSONDictionary& dictionary, const char* key) { return dictionary[key]; }

// Non-strings, including numbers and absent keys, read as no string at all.
std::optional<std::string> stringValue(const JSONValue& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringUTF8();
}

// A double as a 32-bit float, too large a value becoming an infinity.
float toFloat(double value) {
    // For example 1e39 exceeds the float range and becomes +infinity instead of an undefined
    // conversion.
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return float(value);
}

// NaN would pass through std::clamp unchanged, so it is mapped to 0 first.
double bounded(double value, double lowest, double highest) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, lowest, highest);
}

// A frame the compositor can draw: every number finite and within reach.
Rect boundedFrame(const Rect& frame) {
    // For example an x of 250000 becomes 100000, and a width of -20 becomes 0, since sizes may not
    // be negative.
    constexpr double limit = TapvertFlexAd::kMaximumCoordinate;
    return Rect(bounded(frame.origin.x, -limit, limit), bounded(frame.origin.y, -limit, limit),
                bounded(frame.size.width, 0, limit), bounded(frame.size.height, 0, limit));
}

// Anything else gives none, which makes keyframeAnimationFromDictionary reject the whole
// animation.
std::optional<double> keyTimeOf(const JSONValue& value) {
    if (value.isNumber()) return value.number();
    if (value.isBoolean()) return value.boolean() ? 1.0 : 0.0;
    return std::nullopt;
}

// Sets the timing keys shared by animations and their groups.
void applyTiming(Animation& animation, const JSONDictionary& keys, double defaultDuration) {
    // Shared keys: bt, to, rc, d, ar, roc, fm, s; only the duration's default differs, per caller.
    animation.beginTime = TapvertFlexAd::floatWithValue(keys["bt"], 0.0f);
    animation.timeOffset = TapvertFlexAd::floatWithValue(keys["to"], 0.0f);
    animation.repeatCount = TapvertFlexAd::floatWithValue(keys["rc"], 1.0f);
    animation.duration = TapvertFlexAd::floatWithValue(keys["d"], float(defaultDuration));
    animation.autoreverses = TapvertFlexAd::boolWithValue(keys["ar"], false);
    animation.removedOnCompletion = TapvertFlexAd::boolWithValue(keys["roc"], true);
    animation.fillMode = TapvertFlexAd::fillModeWithValue(keys["fm"], FillMode::Removed);
    animation.speed = TapvertFlexAd::floatWithValue(keys["s"], 1.0f);
}

} // namespace

// ---------------------------------------------------------------- creation

std::shared_ptr<TapvertFlexAd> TapvertFlexAd::create(const JSONDictionary& markup,
                                                     std::weak_ptr<TapvertFlexAdDelegate> delegate,
                                                     std::weak_ptr<TapvertDelegate> tapvertDelegate, const Rect& frame) {
    // The constructor is private, so new is used; the shared_ptr must own the object before
    // buildFlexAd(), because it calls shared_from_this().
    std::shared_ptr<TapvertFlexAd> flexAd(
        new TapvertFlexAd(markup, std::move(delegate), std::move(tapvertDelegate), frame));
    flexAd->buildFlexAd();
    return flexAd;
}

// The markup is copied into decodedMarkup_, which lives until the views are built.
TapvertFlexAd::TapvertFlexAd(const JSONDictionary& markup, std::weak_ptr<TapvertFlexAdDelegate> delegate,
                             std::weak_ptr<TapvertDelegate> tapvertDelegate, const Rect& frame)
    : delegate_(std::move(delegate)),
      tapvertDelegate_(std::move(tapvertDelegate)),
      containerView_(TapvertFlexAdContainerView::create(frame)),
      decodedMarkup_(markup) {}

// Any download still running when the ad goes away is cancelled.
TapvertFlexAd::~TapvertFlexAd() { cancelDownloads(); }

// The first call hands over the strong reference and keeps only a weak one; later calls return
// that weak one, empty once the superview has released the container.
std::shared_ptr<TapvertFlexAdContainerView> TapvertFlexAd::takeContainerView() {
    if (!containerView_) return shownContainerView_.lock();
    shownContainerView_ = containerView_;
    return std::move(containerView_);
}

// Iterating a moved-out copy leaves downloads_ empty while each cancel() runs, so any callback
// that re-enters finds no downloads; clear() gives the moved-from set a defined state.
void TapvertFlexAd::cancelDownloads() {
    auto downloads = std::move(downloads_);
    downloads_.clear();
    for (const auto& download : downloads) download->cancel();
}

// ---------------------------------------------------------------- loading

void TapvertFlexAd::buildFlexAd() {
    // Keeps this object alive if a delegate callback made from inside this call drops its owner's
    // reference.
    auto self = shared_from_this();
    const JSONDictionary& markup = *decodedMarkup_;
    // A missing table is allowed and means no assets; only a table that is present but not an
    // object fails the ad.
    const JSONValue* assetTable = markup.find("$");
    if (assetTable && !assetTable->isDictionary()) {
        didFailWithError(Error::make(kErrorDomain, kAssetTableNotAnObject));
        return;
    }
    assets_.clear();
    downloads_.clear();
    if (assetTable) {
        // Entries that are not objects or lack a string "u" are skipped without failing.
        for (const auto& [key, asset] : assetTable->dictionary()) {
            const JSONValue& url = asset["u"];
            if (!asset.isDictionary() || !url.isString()) continue;
            auto download = TapvertURLDownload::create();
            download->setDelegate(self, &TapvertFlexAd::downloadDidSucceed, &TapvertFlexAd::downloadDidFail);
            // The table key becomes the identifier, in UTF-8, matching how image views look assets
            // up by their "$" string.
            download->setIdentifier(JSONValue::fromString(key).stringUTF8());
            // Inserted before loading starts, so a success callback arriving during
            // loadContentsOfURLAtString() still finds the download in the set.
            downloads_.insert(download);
            download->loadContentsOfURLAtString(url.stringUTF8());
            if (reported_) return; // a download that failed at once has failed the ad
        }
    }

    // For example a "ta" of 30 x 100 fails the 44-point minimum and the whole container is
    // touchable; a NaN side also fails, through the negated comparison.
    Rect touchableArea = rectWithValue(markup["ta"], Rect{});
    if (!(touchableArea.width() >= 44.0) || !(touchableArea.height() >= 44.0)) touchableArea = containerView_->bounds();
    containerView_->setTouchableArea(touchableArea);
    containerView_->setInitialTouchIgnoreDuration(floatWithValue(markup["itid"], 0.0f));
    containerView_->setUseCATransaction(boolWithValue(markup["ucat"], true));

    // Entries that start no download leave nothing to wait for: the ad completes now, as an
    // empty table does, rather than waiting for ever.
    if (downloads_.empty()) assetsDidFinishLoading();
}

// Callbacks after the ad has reported, or for a download no longer in the set, do nothing.
void TapvertFlexAd::downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    if (reported_ || !downloads_.erase(download)) return;
    auto self = shared_from_this();
    // The bytes are stored only when the download has both an identifier and data; the set is
    // emptied one success at a time.
    if (download->identifier() && download->data()) assets_[*download->identifier()] = *download->data();
    download->cancel();
    if (downloads_.empty()) assetsDidFinishLoading();
}

// A download without its own error reports a generic connection failure instead.
void TapvertFlexAd::downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    if (reported_) return;
    auto self = shared_from_this();
    platform::Error error = download->error().value_or(
        Error::make(TapvertURLDownload::kErrorDomain, TapvertURLDownload::kConnectionFailed));
    // Cancelled before reporting, so no other download can call back afterwards.
    cancelDownloads();
    didFailWithError(error);
}

// reported_ is set before the delegate is called, so a re-entrant failure or success is ignored.
void TapvertFlexAd::didFailWithError(const platform::Error& error) {
    if (reported_) return;
    reported_ = true;
    auto self = shared_from_this();
    if (auto owner = delegate_.lock()) owner->flexAd(*this, error);
}

// Runs at most once, since it sets reported_ itself.
void TapvertFlexAd::assetsDidFinishLoading() {
    if (reported_) return;
    auto self = shared_from_this();
    // A fresh budget for each build, covering the top level and every nested page.
    budget_ = BuildBudget{};
    for (const auto& view : viewsFromArray((*decodedMarkup_)["v"], 0)) containerView_->addSubview(view);
    // Load-time state is dropped once the views exist; only the container and its views remain.
    cancelDownloads();
    assets_.clear();
    decodedImages_.clear();
    decodedMarkup_.reset();
    loaded_ = true;
    reported_ = true;
    if (auto owner = delegate_.lock()) owner->flexAdDidLoad(*this);
}

// ---------------------------------------------------------------- views

std::vector<std::shared_ptr<View>> TapvertFlexAd::viewsFromArray(const JSONValue& value, int pageDepth) {
    // Entries that are not objects, lack a string "t" or have an unknown type are skipped and cost
    // nothing from the budget.
    std::vector<std::shared_ptr<View>> views;
    // Anything but an array is read as no views at all.
    const JSONArray* array = value.asArray();
    if (!array) return views;
    for (const JSONValue& entry : *array) {
        if (budget_.viewsLeft == 0) break;
        const JSONDictionary* element = entry.asDictionary();
        if (!element) continue;
        const JSONValue& type = lookup(*element, "t");
        if (!type.isString()) continue;
        Rect frame = boundedFrame(rectWithValue(lookup(*element, "f"), Rect{}));
        const std::u16string& t = type.string();
        std::shared_ptr<View> view;
        // Taken before building so nested page contents count against what is left; given back
        // when no view results.
        --budget_.viewsLeft;
        if (t == u"l") view = labelFromDictionary(*element, frame);
        else if (t == u"i") view = imageViewFromDictionary(*element, frame);
        else if (t == u"bg") view = gradientViewFromDictionary(*element, frame);
        else if (t == u"p") view = pagesViewFromDictionary(*element, frame, pageDepth);
        else if (t == u"P") view = plainViewFromDictionary(*element, frame);
        if (!view) {
            ++budget_.viewsLeft;
            continue;
        }
        // Protocol-specific settings (animation, tag, container) apply only when the view
        // implements TapvertFlexAdViewProtocol.
        auto* flexView = dynamic_cast<TapvertFlexAdViewProtocol*>(view.get());
        // Applies to every view type and replaces the background a builder set, defaulting to
        // clear.
        view->setBackgroundColor(colorWithValue(lookup(*element, "bgc"), Color::clear()));
        // Only the presence of "cav" counts, whatever its value.
        if (element->contains("cav")) containerView_->setClickAnimationView(view);
        const JSONValue& animations = lookup(*element, "a");
        // The group's own timing comes from "ag"; without it the group takes its defaults.
        if (const JSONArray* list = animations.asArray(); list && flexView) {
            const JSONDictionary* properties = lookup(*element, "ag").asDictionary();
            flexView->setAnimation(animationGroupFromArray(*list, properties));
        }
        if (auto tag = stringValue(lookup(*element, "ut")); tag && flexView) flexView->setUiTag(std::move(tag));
        if (flexView && flexView->acceptsContainerView()) flexView->setContainerView(containerView_);
        views.push_back(std::move(view));
    }
    return views;
}

// The label background starts clear; the caller then applies "bgc".
std::shared_ptr<View> TapvertFlexAd::labelFromDictionary(const JSONDictionary& element, const Rect& frame) {
    auto label = std::make_shared<TapvertLabelView>(frame);
    label->setBackgroundColor(Color::clear());
    if (auto text = stringValue(element["x"])) {
        // A label shows a line or a few; megabytes of text would only stall the layout.
        if (text->size() > kMaximumLabelLength) {
            // Backs off continuation bytes so no UTF-8 character is split: if a three-byte
            // character starts at byte 4095, the text keeps 4095 bytes.
            size_t cut = kMaximumLabelLength;
            while (cut > 0 && (static_cast<unsigned char>((*text)[cut]) & 0xC0) == 0x80) --cut;
            text->resize(cut);
        }
        label->setText(*text);
    }
    // Zero, negative or NaN sizes fall back to the system size; 5000 is held at 1000.
    float size = floatWithValue(element["fs"], float(Font::systemFontSize));
    if (!(size > 0)) size = float(Font::systemFontSize);
    size = std::min(size, kMaximumFontSize);
    std::optional<Font> font;
    // A name not installed leaves no font, and the system font of the same size is used.
    if (auto name = stringValue(element["fn"])) font = Font::installed(*name, size);
    label->setFont(font.value_or(Font::systemFont(size)));
    // An explicit "fco" wins; otherwise "fc" equal to 1 picks the secondary colour and any other
    // value the primary one.
    std::optional<Color> textColor = colorWithValue(element["fco"], std::nullopt);
    if (!textColor)
        textColor = integerWithValue(element["fc"], 0) == 1 ? secondaryTextColor() : primaryTextColor();
    label->setTextColor(*textColor);
    label->setAdjustsFontSizeToFitWidth(boolWithValue(element["afstfw"], true));
    label->setMinimumFontSize(std::clamp(double(floatWithValue(element["mfs"], 8.0f)), 0.0, double(kMaximumFontSize)));
    // A negative line count becomes 0.
    label->setNumberOfLines(std::max(0, integerWithValue(element["nol"], 1)));
    return label;
}

// A missing "$" key or an undecodable asset gives no view, and the caller returns the budget.
std::shared_ptr<View> TapvertFlexAd::imageViewFromDictionary(const JSONDictionary& element, const Rect& frame) {
    auto key = stringValue(element["$"]);
    if (!key) return nullptr;
    // Failed decodes are cached too, as null images, so a missing asset is looked up only once.
    auto decoded = decodedImages_.find(*key);
    if (decoded == decodedImages_.end()) {
        auto bytes = assets_.find(*key);
        Image image = bytes == assets_.end() ? Image() : Image::decode(bytes->second);
        decoded = decodedImages_.emplace(*key, image).first;
    }
    if (decoded->second.isNull()) return nullptr;
    auto view = std::make_shared<TapvertImageView>(frame);
    view->setImage(decoded->second);
    view->setBeveled(boolWithValue(element["b"], false));
    if (view->beveled()) {
        view->setBevelWidth(floatWithValue(element["bw"], 0.5f));
        view->setBevelRadius(floatWithValue(element["br"], 6.5f));
        view->setBevelCornerMeetingPoint(floatWithValue(element["bcmp"], 0.5f));
        view->setBevelDarkColor(*colorWithValue(element["bdc"], Color::white(0.4, 1.0)));
        view->setBevelLightColor(*colorWithValue(element["blc"], Color::white(0.937, 1.0)));
    }
    return view;
}

std::shared_ptr<View> TapvertFlexAd::gradientViewFromDictionary(const JSONDictionary& element, const Rect& frame) {
    // Without "bc" the base is the publisher's ad background colour, or the library default.
    Color base = *colorWithValue(element["bc"], adBackgroundColor());
    // One key sets both: the initial alpha and the end point.
    float initialAlpha = floatWithValue(element["ia"], 0.5f);
    float endPointY = floatWithValue(element["ia"], 0.4375f);
    return std::make_shared<TapvertGradientView>(frame, base, initialAlpha, endPointY);
}

std::shared_ptr<View> TapvertFlexAd::plainViewFromDictionary(const JSONDictionary&, const Rect& frame) {
    return std::make_shared<TapvertPlainView>(frame);
}

// Only the "s" presentation is built; any other value gives no view.
std::shared_ptr<View> TapvertFlexAd::pagesViewFromDictionary(const JSONDictionary& element, const Rect& frame,
                                                             int pageDepth) {
    // Pages inside pages inside pages: past a few levels there is nothing a banner can show.
    if (pageDepth >= kMaximumPageNesting) return nullptr;
    int32_t initialPage = integerWithValue(element["ip"], 0);
    auto presentation = stringValue(element["pr"]).value_or("s");
    if (presentation != "s") return nullptr;
    // A negative "ip" starts on page 0.
    auto view = TapvertPagingScrollView::create(frame, unsigned(std::max(0, initialPage)));
    const JSONArray* pages = element["p"].asArray();
    // A missing or non-array "p" gives a pages view with no pages.
    static const JSONArray noPages;
    if (!pages) pages = &noPages;
    // Each page holds at least one view's worth of the budget; more pages than that are not built.
    size_t pageCount = std::min(pages->size(), budget_.viewsLeft + 1);
    // The page count is set before any content is added to a page.
    view->setNumberOfPages(unsigned(pageCount), containerView_);
    for (size_t index = 0; index < pageCount; ++index) {
        for (const auto& subview : viewsFromArray((*pages)[index]["v"], pageDepth + 1))
            view->addContentSubview(subview, unsigned(index));
    }
    return view;
}

// ---------------------------------------------------------------- animations

std::shared_ptr<BasicAnimation> TapvertFlexAd::basicAnimationFromDictionary(const JSONDictionary& dictionary) {
    // Both the key path and the value type must be strings, or there is no animation.
    auto keyPath = stringValue(dictionary["kp"]);
    auto type = stringValue(dictionary["vt"]);
    if (!keyPath || !type) return nullptr;
    auto animation = BasicAnimation::create(*keyPath);
    // An unknown value type gives no from or to value, though the animation is still made.
    animation->fromValue = valueOfType(*type, dictionary["fv"], defaultAnimationFromValueWithValueType);
    animation->toValue = valueOfType(*type, dictionary["tv"], defaultAnimationToValueWithValueType);
    animation->timingFunction = timingFunctionWithValue(dictionary["tf"], MediaTimingFunctionName::Linear);
    return animation;
}

std::shared_ptr<KeyframeAnimation> TapvertFlexAd::keyframeAnimationFromDictionary(const JSONDictionary& dictionary) {
    auto keyPath = stringValue(dictionary["kp"]);
    auto type = stringValue(dictionary["vt"]);
    const JSONArray* values = dictionary["vs"].asArray();
    if (!keyPath || !type || !values) return nullptr;
    const size_t n = values->size();
    // More than kMaximumKeyframeCount values rejects the animation outright rather than truncating
    // it.
    if (n > kMaximumKeyframeCount) return nullptr;

    // When given, key times must be a non-empty array of numbers or booleans running from 0 to 1,
    // so [0, 0.5, true] is accepted and [0.1, 1] is not.
    const JSONValue* keyTimesValue = dictionary.find("kt");
    const JSONArray* keyTimes = nullptr;
    if (keyTimesValue) {
        keyTimes = keyTimesValue->asArray();
        if (!keyTimes || keyTimes->empty()) return nullptr;
        // Booleans are numbers in markup: false and true are the key times 0 and 1.
        for (const auto& time : *keyTimes)
            if (!keyTimeOf(time)) return nullptr;
        if (*keyTimeOf(keyTimes->front()) != 0.0 || *keyTimeOf(keyTimes->back()) != 1.0) return nullptr;
    }
    const JSONValue* timingValue = dictionary.find("tfs");
    const JSONArray* timings = nullptr;
    if (timingValue) {
        timings = timingValue->asArray();
        if (!timings) return nullptr;
        for (const auto& code : *timings)
            if (!code.isString()) return nullptr;
    }
    // The counts must match the values: 3 values need 3 key times and 2 timing functions.
    if (keyTimes && keyTimes->size() != n) return nullptr;
    if (timings && timings->size() + 1 != n) return nullptr;

    auto animation = KeyframeAnimation::create(*keyPath);
    for (const auto& entry : *values) {
        // A value valueOfType cannot give is left out of the list.
        if (auto value = valueOfType(*type, entry, defaultAnimationToValueWithValueType))
            animation->values.push_back(std::move(*value));
    }
    if (keyTimes)
        for (const auto& time : *keyTimes) animation->keyTimes.push_back(*keyTimeOf(time));
    if (timings)
        for (const auto& code : *timings)
            animation->timingFunctions.push_back(timingFunctionWithValue(code, MediaTimingFunctionName::Linear));
    return animation;
}

// Entries that are not objects, or whose "t" is neither "B" nor "K", are skipped.
std::shared_ptr<AnimationGroup> TapvertFlexAd::animationGroupFromArray(const JSONArray& array,
                                                                      const JSONDictionary* properties) {
    std::vector<std::shared_ptr<Animation>> kept;
    float length = 0.0f;
    for (const JSONValue& entry : array) {
        const JSONDictionary* dictionary = entry.asDictionary();
        if (!dictionary) continue;
        const JSONValue& type = (*dictionary)["t"];
        if (!type.isString()) continue;
        std::shared_ptr<Animation> animation;
        if (type.string() == u"B") animation = basicAnimationFromDictionary(*dictionary);
        else if (type.string() == u"K") animation = keyframeAnimationFromDictionary(*dictionary);
        if (!animation) continue;
        applyTiming(*animation, *dictionary, Animation::kDefaultDuration);
        // For example bt 1, to 0, d 2, rc 3 and s 2 end at (1 + 0 + 2 * 3) / 2 = 3.5.
        double end = (animation->beginTime + animation->timeOffset + animation->duration * animation->repeatCount) /
                     animation->speed;
        // Comparisons with NaN are false, so NaN is checked explicitly; a NaN end is taken over as
        // the length.
        if (length <= end || std::isnan(length) || std::isnan(end)) length = toFloat(end);
        kept.push_back(std::move(animation));
    }
    // No usable animation means no group, and the view runs nothing.
    if (kept.empty()) return nullptr;
    // Without "ag" an empty dictionary gives every timing key its default.
    static const JSONDictionary noProperties;
    auto group = AnimationGroup::create();
    group->animations = std::move(kept);
    // The default duration is the latest end among the children, so the group lasts until its last
    // animation ends.
    applyTiming(*group, properties ? *properties : noProperties, length);
    return group;
}

// ---------------------------------------------------------------- colours

Color TapvertFlexAd::primaryTextColor() const {
    // Cached even when the publisher is gone or gives no colour, so the white fallback then holds
    // for the process.
    auto& cache = cachedColors().primaryText;
    if (!cache) {
        auto publisher = tapvertDelegate_.lock();
        cache = (publisher ? publisher->primaryTextColor() : std::nullopt).value_or(Color::white());
    }
    return *cache;
}

Color TapvertFlexAd::secondaryTextColor() const {
    auto& cache = cachedColors().secondaryText;
    if (!cache) {
        auto publisher = tapvertDelegate_.lock();
        cache = (publisher ? publisher->secondaryTextColor() : std::nullopt).value_or(Color::white());
    }
    return *cache;
}

Color TapvertFlexAd::adBackgroundColor() const {
    auto& cache = cachedColors().adBackground;
    if (!cache) {
        auto publisher = tapvertDelegate_.lock();
        // Without a publisher colour the fallback is a fixed opaque blue-grey.
        cache = (publisher ? publisher->adBackgroundColor() : std::nullopt).value_or(Color::rgba(0.443, 0.514, 0.631, 1.0));
    }
    return *cache;
}

// All three colours are asked for again on their next use.
void TapvertFlexAd::resetCachedColorsForTesting() { cachedColors() = CachedColors{}; }

} // namespace tapvert
