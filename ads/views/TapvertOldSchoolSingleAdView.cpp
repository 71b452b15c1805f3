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
    setActionIcon(this->ad() ? this->ad()->actionImage() : Image());
    setNeedsDisplay();
}

void TapvertOldSchoolSingleAdView::setActionIcon(const Image& image) {
    if (auto old = clickAnimationView()) old->removeFromSuperview();
    auto icon = std::make_shared<ImageView>(image);
    icon->setFrame(TapvertTextAdLayout::actionIconFrame(bounds().size, image.size()));
    addSubview(icon);
    actionIconView_ = icon;
    setClickAnimationView(icon);
}

// ---- drawing ----

std::string TapvertOldSchoolSingleAdView::captionText() const {
    return TapvertLocalizer::sharedLocalizer()->localizedStringForKey(kCaptionKey);
}

TapvertTextAdLayout TapvertOldSchoolSingleAdView::textAdLayout() const {
    const auto& current = ad();
    std::string text = current && current->text() ? *current->text() : std::string();
    Size iconSize = current ? current->userImage().size() : Size{};
    Size actionSize = current ? current->actionImage().size() : Size{};
    Font font = textFont();
    return TapvertTextAdLayout::compute(
        bounds().size, iconSize, actionSize,
        [&](Size constraint) { return font.sizeOf(text, constraint, LineBreakMode::WordWrap); },
        captionFont().sizeOf(captionText()));
}

void TapvertOldSchoolSingleAdView::drawRect(GraphicsContext& context, const Rect&) {
    auto current = ad();
    if (!current || !current->readyForDisplay()) return;
    noteFirstRender();

    if (current->medium() == TapvertAd::kMediumImageBanner) {
        context.drawImage(current->userImage(), Point{0, 0});
        current->loadAccountingPixel(); // the ad acts on the first call only
    } else {
        drawShineBackgroundWithBaseColor(context, current->backgroundColor());
    }
    if (current->medium() != TapvertAd::kMediumText) return;

    TapvertTextAdLayout layout = textAdLayout();
    drawImage(context, current->userImage(), layout.iconOrigin, kIconCornerRadius);
    context.setFillColor(current->textColor());
    context.drawText(current->text().value_or(""), layout.textRect, textFont(), LineBreakMode::WordWrap,
                     TextAlignment::Left);
    if (layout.captionRect) {
        context.drawText(captionText(), *layout.captionRect, captionFont(), LineBreakMode::Clip, TextAlignment::Left);
    }
}

void TapvertOldSchoolSingleAdView::drawShineBackgroundWithBaseColor(GraphicsContext& context, const Color& color) {
    const double width = bounds().width(), height = bounds().height();
    context.setFillColor(Color::white());
    context.fillRect(Rect(0, 0, width, height));
    // The top part fades from the half-transparent colour over white to the colour itself,
    // which then fills the rest.
    context.drawLinearGradient(color.withAlpha(0.5), color, Point{width * 0.5, 0}, Point{width * 0.5, height * kShineEnd},
                               GradientDrawsAfterEnd);
}

// ---- bevelled icons ----

Size TapvertOldSchoolSingleAdView::sizeWithBevelsAndRoundedCornersForImage(const Image& image) {
    Size size = image.size();
    return {size.width + 1.0, size.height + 1.0};
}

void TapvertOldSchoolSingleAdView::drawImage(GraphicsContext& context, const Image& image, Point point, double radius) {
    constexpr double pi = std::numbers::pi;
    const double w = image.size().width, h = image.size().height;
    const double x = point.x, y = point.y;
    context.save();

    // The picture, clipped to a rounded rectangle half a point in.
    context.save();
    double outerRadius = radius + 0.5;
    double left = x + 0.5, top = y + 0.5, right = left + w, bottom = top + h;
    context.beginPath();
    context.moveTo({left, top + outerRadius});
    context.addArcToPoint({left, bottom}, {left + outerRadius, bottom}, outerRadius);
    context.addArcToPoint({right, bottom}, {right, bottom - outerRadius}, outerRadius);
    context.addArcToPoint({right, top}, {right - outerRadius, top}, outerRadius);
    context.addArcToPoint({left, top}, {left, top + outerRadius}, outerRadius);
    context.clip();
    context.drawImage(image, Point{x, y});
    context.restore();

    // The outline: dark on the top-left half, light on the bottom-right half.
    const double l = x + 0.25, t = y + 0.25;
    const double rr = float((x + w) + 1.0 - 0.25), b = float((y + h) + 1.0 - 0.25);
    const Color dark = Color::white(0.4, 1.0), light = Color::white(0.937, 1.0);
    context.setLineWidth(0.5);

    context.setStrokeColor(dark);
    context.beginPath();
    context.moveTo({l, b - radius});
    context.addArcToPoint({l, t}, {l + radius, t}, radius);
    context.addArc({rr - radius, t + radius}, radius, 3 * pi / 2, 7 * pi / 4, ArcDirection::IncreasingAngle);
    context.strokePath();

    context.setStrokeColor(light);
    context.beginPath();
    context.addArc({rr - radius, t + radius}, radius, 7 * pi / 4, 2 * pi, ArcDirection::IncreasingAngle);
    context.addArcToPoint({rr, b}, {rr - radius, b}, radius);
    context.addArc({l + radius, b - radius}, radius, pi / 2, 3 * pi / 4, ArcDirection::IncreasingAngle);
    context.strokePath();

    context.setStrokeColor(dark);
    context.beginPath();
    context.addArc({l + radius, b - radius}, radius, 3 * pi / 4, pi, ArcDirection::IncreasingAngle);
    context.strokePath();

    context.restore();
}

void TapvertOldSchoolSingleAdView::drawTileImage(GraphicsContext& context, const Image& image, const Rect& rect) {
    drawImage(context, image, rect.origin, kIconCornerRadius);
}

Rect TapvertOldSchoolSingleAdView::rectForTileImage(const Image& image, const Rect& parentContainer) {
    Size outer = sizeWithBevelsAndRoundedCornersForImage(image);
    return Rect(kTileX, (parentContainer.height() - outer.height) * 0.5, outer.width, outer.height);
}

// ---- touches ----

bool TapvertOldSchoolSingleAdView::touchIsInSelf(const Touch& touch) const {
    Point location = touch.locationInView(this);
    return Rect(0, 0, bounds().width(), bounds().height()).contains(location);
}

void TapvertOldSchoolSingleAdView::noteFirstRender() {
    if (!dateOfFirstRender_) dateOfFirstRender_ = RunLoop::main().now();
}

double TapvertOldSchoolSingleAdView::timeIntervalSinceFirstRender() const {
    if (!dateOfFirstRender_) return 0;
    return RunLoop::main().now() - *dateOfFirstRender_;
}

void TapvertOldSchoolSingleAdView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    setTouched(true);
    storedTouches_ = recordTouch(*touches.front(), false, this, timeIntervalSinceFirstRender(), storedTouches_);
}

void TapvertOldSchoolSingleAdView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    setTouched(touchIsInSelf(*touches.front()));
}

void TapvertOldSchoolSingleAdView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    setTouched(false);
    const Touch& touch = *touches.front();
    storedTouches_ = recordTouch(touch, true, this, timeIntervalSinceFirstRender(), storedTouches_);
    if (touchIsInSelf(touch)) clickDidHappen();
}

void TapvertOldSchoolSingleAdView::touchesCancelled(const TouchSet&, const Event&) { setTouched(false); }

void TapvertOldSchoolSingleAdView::clickDidHappen() {
    // The controller may replace this view while handling the click.
    auto self = shared_from_this();
    json::JSONArray interactions;
    if (storedTouches_) {
        interactions.reserve(storedTouches_->size());
        for (const auto& record : *storedTouches_) interactions.push_back(json::JSONValue::fromUTF8(record));
    }
    json::JSONDictionary data{{"interactions", json::JSONValue::fromArray(std::move(interactions))}};
    if (auto target = controller()) target->click(*this, data);
    storedTouches_.reset();
}

} // namespace tapvert
