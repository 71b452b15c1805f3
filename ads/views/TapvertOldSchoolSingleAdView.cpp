/*
 * Draws a banner ad in an older style and turns touches on it into clicks. Image banners draw the
 * ad's picture at the origin. Other ads get a white base under a colour gradient, and text ads
 * also get a bevelled rounded icon, text cut to a character limit and an optional caption; their
 * layout comes from TapvertTextAdLayout and is cached in look_ until the ad, size, pictures or
 * caption change. Touches are recorded with their time since the first draw. A touch that ends
 * inside the bounds sends those records to the controller as "interactions" with the click, then
 * clears them.
 */
#include "ads/views/TapvertOldSchoolSingleAdView.h"

#include "ads/core/TapvertAd.h"
#include "ads/core/TapvertController.h"
#include "ads/core/TapvertLocalizer.h"
#include "json/JSONValue.h"
#include "platform/foundation/RunLoop.h"

#include <numbers>

namespace tapvert {

using namespace platform;

TapvertOldSchoolSingleAdView::TapvertOldSchoolSingleAdView(const Rect& frame) : TapvertSingleAdView(frame) {}

std::shared_ptr<TapvertOldSchoolSingleAdView> TapvertOldSchoolSingleAdView::create(const Rect& frame) {
    return std::make_shared<TapvertOldSchoolSingleAdView>(frame);
}

TapvertOldSchoolSingleAdView::~TapvertOldSchoolSingleAdView() = default;

void TapvertOldSchoolSingleAdView::setAd(std::shared_ptr<TapvertAd> ad) {
    TapvertSingleAdView::setAd(std::move(ad));
    // Dropping the cached layout makes the next draw lay out the new ad.
    look_.reset();
    // Without an ad, the icon view holds an empty image.
    setActionIcon(this->ad() ? this->ad()->actionImage() : Image());
    setNeedsDisplay();
}

void TapvertOldSchoolSingleAdView::setActionIcon(const Image& image) {
    // Only the view registered as the click-animation view is removed.
    if (auto old = clickAnimationView()) old->removeFromSuperview();
    auto icon = std::make_shared<ImageView>(image);
    // The frame comes from the layout helper, using the view's size and the image's size.
    icon->setFrame(TapvertTextAdLayout::actionIconFrame(bounds().size, image.size()));
    addSubview(icon);
    actionIconView_ = icon;
    setClickAnimationView(icon);
}

// ---- drawing ----

std::string TapvertOldSchoolSingleAdView::captionText() const {
    return TapvertLocalizer::sharedLocalizer()->localizedStringForKey(kCaptionKey);
}

std::string TapvertOldSchoolSingleAdView::shownText(const std::string& text) {
    // Whole UTF-8 characters: count the bytes that do not continue one.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte is counted unless its top two bits are 10, which marks a continuation byte.
        // Example with a limit of 2: in "héllo", h counts as 1, é's lead byte as 2 and its
        // continuation is skipped, and l makes 3, so "hé" is returned; the cut always falls on a
        // lead byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > kMaximumShownCharacters)
            return text.substr(0, i);
    }
    // Text within the limit, including empty text, comes back unchanged.
    return text;
}

const TapvertOldSchoolSingleAdView::TextAdLook& TapvertOldSchoolSingleAdView::textAdLook() const {
    const auto& current = ad();
    std::string caption = captionText();
    Size iconSize = current ? current->userImage().size() : Size{};
    Size actionSize = current ? current->actionImage().size() : Size{};
    // Laid out once per ad (and size, pictures and caption language), not on every draw.
    if (!look_ || look_->ad != current.get() || look_->bounds != bounds().size || look_->iconSize != iconSize ||
        look_->actionSize != actionSize || look_->caption != caption) {
        TextAdLook look;
        look.ad = current.get();
        look.bounds = bounds().size;
        look.iconSize = iconSize;
        look.actionSize = actionSize;
        look.caption = caption;
        // An ad without text lays out an empty string.
        look.text = shownText(current && current->text() ? *current->text() : std::string());
        Font font = textFont(), small = captionFont();
        // compute receives two measuring callbacks and calls them with the space it offers the
        // text and the caption.
        look.layout = TapvertTextAdLayout::compute(
            look.bounds, iconSize, actionSize,
            [&](Size constraint) { return font.sizeOf(look.text, constraint, LineBreakMode::WordWrap); },
            [&](Size constraint) {
                Size oneLine = small.sizeOf(caption);
                // The caption stays on one line when it fits; otherwise it wraps and is cut at its
                // tail within the constraint.
                if (oneLine.width <= constraint.width) return oneLine;
                return small.sizeOf(caption, constraint, LineBreakMode::WordWrapTruncatingTail);
            });
        // Later draws with the same key reuse this layout.
        look_ = std::move(look);
    }
    return *look_;
}

// Returns a copy of the cached layout.
TapvertTextAdLayout TapvertOldSchoolSingleAdView::textAdLayout() const { return textAdLook().layout; }

void TapvertOldSchoolSingleAdView::drawRect(GraphicsContext& context, const Rect&) {
    auto current = ad();
    // Nothing is drawn until the ad is ready.
    if (!current || !current->readyForDisplay()) return;
    // The first draw to get this far sets the time base for recorded touches.
    noteFirstRender();

    if (current->medium() == TapvertAd::kMediumImageBanner) {
        context.drawImage(current->userImage(), Point{0, 0});
        current->loadAccountingPixel(); // the ad acts on the first call only
    } else {
        drawShineBackgroundWithBaseColor(context, current->backgroundColor());
    }
    // Only text ads get the icon, text and caption.
    if (current->medium() != TapvertAd::kMediumText) return;

    const TextAdLook& look = textAdLook();
    const TapvertTextAdLayout& layout = look.layout;
    drawImage(context, current->userImage(), layout.iconOrigin, kIconCornerRadius);
    context.setFillColor(current->textColor());
    context.drawText(look.text, layout.textRect, textFont(), LineBreakMode::WordWrap, TextAlignment::Left);
    // The caption is drawn only where the layout made room for it.
    if (layout.captionRect) {
        context.drawText(look.caption, *layout.captionRect, captionFont(), LineBreakMode::WordWrapTruncatingTail,
                         TextAlignment::Right);
    }
}

void TapvertOldSchoolSingleAdView::drawShineBackgroundWithBaseColor(GraphicsContext& context, const Color& color) {
    const double width = bounds().width(), height = bounds().height();
    context.setFillColor(Color::white());
    // The white base shows through the gradient's half-transparent start.
    context.fillRect(Rect(0, 0, width, height));
    // The top part fades from the half-transparent colour over white to the colour itself,
    // which then fills the rest.
    context.drawLinearGradient(color.withAlpha(0.5), color, Point{width * 0.5, 0}, Point{width * 0.5, height * kShineEnd},
                               GradientDrawsAfterEnd);
}

// ---- bevelled icons ----

Size TapvertOldSchoolSingleAdView::sizeWithBevelsAndRoundedCornersForImage(const Image& image) {
    Size size = image.size();
    // One extra point each way leaves room for the outline. Example: 57×57 becomes 58×58.
    return {size.width + 1.0, size.height + 1.0};
}

void TapvertOldSchoolSingleAdView::drawImage(GraphicsContext& context, const Image& image, Point point, double radius) {
    constexpr double pi = std::numbers::pi;
    const double w = image.size().width, h = image.size().height;
    const double x = point.x, y = point.y;
    context.save();

    // The picture, clipped to a rounded rectangle half a point in.
    context.save();
    // The clip shape is inset half a point, with its radius grown by the same half point.
    double outerRadius = radius + 0.5;
    double left = x + 0.5, top = y + 0.5, right = left + w, bottom = top + h;
    context.beginPath();
    context.moveTo({left, top + outerRadius});
    // The path starts on the left edge, below the top corner, and rounds each of the four corners
    // in turn back to its start.
    context.addArcToPoint({left, bottom}, {left + outerRadius, bottom}, outerRadius);
    context.addArcToPoint({right, bottom}, {right, bottom - outerRadius}, outerRadius);
    context.addArcToPoint({right, top}, {right - outerRadius, top}, outerRadius);
    context.addArcToPoint({left, top}, {left, top + outerRadius}, outerRadius);
    context.clip();
    context.drawImage(image, Point{x, y});
    context.restore();

    // The outline: dark on the top-left half, light on the bottom-right half.
    const double l = x + 0.25, t = y + 0.25;
    // The outline runs on quarter-point lines inside the one-point margin, with these two values
    // passed through float. Example: x = 0 and w = 57 give l = 0.25 and rr = 57.75.
    const double rr = float((x + w) + 1.0 - 0.25), b = float((y + h) + 1.0 - 0.25);
    // A dark grey (0.4) and a near-white (0.937), both opaque.
    const Color dark = Color::white(0.4, 1.0), light = Color::white(0.937, 1.0);
    context.setLineWidth(0.5);

    context.setStrokeColor(dark);
    context.beginPath();
    context.moveTo({l, b - radius});
    context.addArcToPoint({l, t}, {l + radius, t}, radius);
    // The dark stroke runs along the left edge, round the top-left corner, along the top and
    // through the first half of the top-right corner.
    context.addArc({rr - radius, t + radius}, radius, 3 * pi / 2, 7 * pi / 4, ArcDirection::IncreasingAngle);
    context.strokePath();

    context.setStrokeColor(light);
    context.beginPath();
    // The light stroke resumes at the top-right corner's midpoint (7π/4), runs down the right edge
    // and along the bottom, and takes the first half of the bottom-left corner, so the colours
    // meet on the diagonal.
    context.addArc({rr - radius, t + radius}, radius, 7 * pi / 4, 2 * pi, ArcDirection::IncreasingAngle);
    context.addArcToPoint({rr, b}, {rr - radius, b}, radius);
    context.addArc({l + radius, b - radius}, radius, pi / 2, 3 * pi / 4, ArcDirection::IncreasingAngle);
    context.strokePath();

    context.setStrokeColor(dark);
    context.beginPath();
    // The rest of the bottom-left corner turns dark again, closing the outline.
    context.addArc({l + radius, b - radius}, radius, 3 * pi / 4, pi, ArcDirection::IncreasingAngle);
    context.strokePath();

    // Matches the outer save, undoing the stroke colour and line width.
    context.restore();
}

void TapvertOldSchoolSingleAdView::drawTileImage(GraphicsContext& context, const Image& image, const Rect& rect) {
    drawImage(context, image, rect.origin, kIconCornerRadius);
}

Rect TapvertOldSchoolSingleAdView::rectForTileImage(const Image& image, const Rect& parentContainer) {
    Size outer = sizeWithBevelsAndRoundedCornersForImage(image);
    // Centred vertically. Example: a 60-tall container and a 58-tall outer size give y = 1.
    return Rect(kTileX, (parentContainer.height() - outer.height) * 0.5, outer.width, outer.height);
}

// ---- touches ----

bool TapvertOldSchoolSingleAdView::touchIsInSelf(const Touch& touch) const {
    Point location = touch.locationInView(this);
    // The bounds are compared in the view's own coordinates.
    return Rect(0, 0, bounds().width(), bounds().height()).contains(location);
}

void TapvertOldSchoolSingleAdView::noteFirstRender() {
    // Only the first call sets the time.
    if (!dateOfFirstRender_) dateOfFirstRender_ = RunLoop::main().now();
}

double TapvertOldSchoolSingleAdView::timeIntervalSinceFirstRender() const {
    // Before any draw, touches are timed at zero.
    if (!dateOfFirstRender_) return 0;
    return RunLoop::main().now() - *dateOfFirstRender_;
}

void TapvertOldSchoolSingleAdView::touchesBegan(const TouchSet& touches, const Event&) {
    // Only the first touch of the set is recorded.
    if (touches.empty()) return;
    setTouched(true);
    // recordTouch returns the updated list; false marks the touch as not ended.
    storedTouches_ = recordTouch(*touches.front(), false, this, timeIntervalSinceFirstRender(), storedTouches_);
}

void TapvertOldSchoolSingleAdView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    // The highlight follows whether the finger is still inside.
    setTouched(touchIsInSelf(*touches.front()));
}

void TapvertOldSchoolSingleAdView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    setTouched(false);
    const Touch& touch = *touches.front();
    // The end is recorded even outside the view, but only a touch inside it clicks.
    storedTouches_ = recordTouch(touch, true, this, timeIntervalSinceFirstRender(), storedTouches_);
    if (touchIsInSelf(touch)) clickDidHappen();
}

// A cancelled touch only clears the highlight; nothing is recorded and no click is sent.
void TapvertOldSchoolSingleAdView::touchesCancelled(const TouchSet&, const Event&) { setTouched(false); }

void TapvertOldSchoolSingleAdView::clickDidHappen() {
    // The controller may replace this view while handling the click.
    auto self = shared_from_this();
    json::JSONArray interactions;
    // With no records, the click carries an empty "interactions" array.
    if (storedTouches_) {
        interactions.reserve(storedTouches_->size());
        for (const auto& record : *storedTouches_) interactions.push_back(json::JSONValue::fromUTF8(record));
    }
    json::JSONDictionary data{{"interactions", json::JSONValue::fromArray(std::move(interactions))}};
    // Without a controller no click is sent, but the records are still cleared.
    if (auto target = controller()) target->click(*this, data);
    // The next gesture starts a new list.
    storedTouches_.reset();
}

} // namespace tapvert
