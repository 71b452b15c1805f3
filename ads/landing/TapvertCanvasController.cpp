/*
 * Centres a fixed-size canvas web view in the screen's application frame, wires it to call this
 * controller's relinquishScreen when it closes, starts its load and then takes over the screen
 * from the banner. When the landing page appears, the backdrop is faded to full opacity.
 */
#include "ads/landing/TapvertCanvasController.h"

#include "platform/ui/core/Screen.h"

namespace tapvert {

std::shared_ptr<TapvertCanvasController> TapvertCanvasController::create() {
    return std::shared_ptr<TapvertCanvasController>(new TapvertCanvasController());
}

void TapvertCanvasController::presentCanvasFromView(const std::shared_ptr<platform::View>& adView,
                                                    const platform::URL& url, const std::string& title) {
    auto self = sharedAs<TapvertCanvasController>();
    const platform::Rect frame = platform::Screen::main().applicationFrame();
    // The replaced canvas loses its delegate, so its pending load events can no longer dismiss
    // this controller.
    if (canvas_) canvas_->setDelegate({});
    // Example: a 320 x 460 application frame puts the 320 x 295 canvas at x 0, y 82.5.
    canvas_ = TapvertCanvasWebView::create({(frame.width() - kCanvasWidth) * 0.5, (frame.height() - kCanvasHeight) * 0.5,
                                            kCanvasWidth, kCanvasHeight});
    canvas_->setController(std::static_pointer_cast<TapvertModalViewController>(self));
    canvas_->setDismissSelector(&TapvertModalViewController::relinquishScreen);
    canvas_->setCanvasUrl(url);
    canvas_->setCanvasTitle(title);
    canvas_->startLoadingCanvas();
    commandeerScreenFromAdView(adView, kTransitionBackgroundExpand);
}

void TapvertCanvasController::loadViewWithBounds(const platform::Rect&) {
    if (canvas_) view()->addSubview(canvas_);
}

void TapvertCanvasController::landingPageDidAppear() {
    auto backdrop = background();
    if (!backdrop) return;
    platform::View::beginAnimations(kDarkenBackgroundAnimationID);
    platform::View::setAnimationDuration(kDarkenBackgroundDuration);
    // Keeps the backdrop's red, green and blue, or kBackdropColor's when it has none, and raises
    // only alpha to 1 inside the animation block.
    const platform::Color color = backdrop->backgroundColor().value_or(kBackdropColor);
    backdrop->setBackgroundColor(platform::Color{color.red, color.green, color.blue, 1.0});
    platform::View::commitAnimations();
}

} // namespace tapvert
