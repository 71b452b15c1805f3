/*
 * Composes the search banner into one picture when an ad arrives, and each draw copies that
 * picture. setAd stores the ad through the classic banner and then calls composeSearchAdImage.
 * That call measures the caption and asks layout for the tile, field and caption rectangles. It
 * snapshots a tinted search field that shows the ad's text as its placeholder, renders the
 * bevelled strip from TapvertSearchBar, and writes the caption on top. clickDidHappen gives the ad
 * and a placeholder to the ad's delegate and sends no click itself.
 */
#include "ads/views/TapvertSearchAdView.h"

#include "ads/core/TapvertAd.h"
#include "ads/views/TapvertSearchBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/SearchField.h"

namespace tapvert {

using namespace platform;

namespace {
// As the search bar's: pictures at twice the size in points stay sharp in a window at scale 2.
constexpr double kPictureScale = 2.0;
} // namespace

TapvertSearchAdView::TapvertSearchAdView(const Rect& frame) : TapvertOldSchoolSingleAdView(frame) {}

std::shared_ptr<TapvertSearchAdView> TapvertSearchAdView::create(const Rect& frame) {
    return std::make_shared<TapvertSearchAdView>(frame);
}

// Example: bounds 320x50, picture 38x38, caption 30x12 give the caption (286, 19, 30, 26.4), the
// tile (6, 5.5, 39, 39) and the field (45, 0, 241, 50). The caption is centred by its measured
// height but drawn with the stretched one.
TapvertSearchAdView::Layout TapvertSearchAdView::layout(Size bounds, Size image, Size caption) {
    Layout result;
    const double W = bounds.width, H = bounds.height;
    // The caption's height is stretched in double precision and kept as a float, as the
    // platform's rectangles are.
    result.caption = Rect(W - kCaptionInset - caption.width, (H - caption.height) * 0.5, caption.width,
                          double(float(caption.height * kCaptionHeightFactor)));
    result.tile = Rect(TapvertOldSchoolSingleAdView::kTileX, (H - (image.height + 1)) * 0.5, image.width + 1,
                       image.height + 1);
    const double x = result.tile.minX() + result.tile.width();
    result.searchBar = Rect(x, 0, W - x - caption.width - kCaptionInset, H);
    return result;
}

// The base call comes first because composeSearchAdImage reads ad(); setNeedsDisplay then makes
// the next draw copy the new picture.
void TapvertSearchAdView::setAd(std::shared_ptr<TapvertAd> ad) {
    TapvertOldSchoolSingleAdView::setAd(std::move(ad));
    searchAdImage_ = composeSearchAdImage();
    setNeedsDisplay();
}

// Left empty, so no action icon view is made for this banner.
void TapvertSearchAdView::setActionIcon(const Image&) {}

Image TapvertSearchAdView::composeSearchAdImage() const {
    const auto& current = ad();
    // Without an ad the picture stays empty, and drawRect copies an empty image.
    if (!current) return {};
    const Size size = bounds().size;
    const Font font = captionFont();
    const std::string caption = captionText();
    // At most 40 points wide and word-wrapped, so a long caption grows in height instead of
    // pushing into the field.
    Size captionSize = font.sizeOf(caption, Size{kCaptionMaximumWidth, size.height}, LineBreakMode::WordWrap);
    Layout parts = layout(size, current->userImage().size(), captionSize);

    // This field is never shown; it exists for its snapshot and for the strip, which repeats its
    // leftmost column.
    auto searchBar = std::make_shared<SearchField>(parts.searchBar);
    searchBar->setTintColor(current->backgroundColor());
    searchBar->setPlaceholder(current->text().value_or(""));
    // One clock reading serves both snapshots.
    const double now = RunLoop::main().now();
    Image searchBarPicture = searchBar->snapshot(kPictureScale, now);
    auto tile = TapvertSearchBar::tileImageViewWithFrame(Rect(Point{0, 0}, size), current->userImage(), *searchBar);

    // The order of drawing matters: strip first, the field's picture over it, the caption last.
    GraphicsContext context(size, kPictureScale);
    tile->renderInContext(context, now);
    context.drawImage(searchBarPicture, parts.searchBar);
    context.setFillColor(current->textColor());
    context.drawText(caption, parts.caption, font, LineBreakMode::WordWrap, TextAlignment::Left);
    return context.makeImage();
}

void TapvertSearchAdView::drawRect(GraphicsContext& context, const Rect& rect) {
    // Noted before drawing, so touch times count from the first draw.
    noteFirstRender();
    context.drawImage(searchAdImage_, Rect(Point{0, 0}, bounds().size));
    if (const auto& current = ad()) current->loadAccountingPixel(); // the ad acts on the first call only
}

void TapvertSearchAdView::clickDidHappen() {
    auto self = shared_from_this(); // the controller may replace this view
    const auto& current = ad();
    if (!current) return;
    // The search placeholder is preferred, then the ad's text, then an empty string.
    std::string placeholder = current->searchPlaceholder().value_or(current->text().value_or(""));
    // Without a delegate a tap does nothing more than the classic touch handling.
    if (auto owner = current->adDelegate())
        owner->displaySearchWithAd(current, placeholder, current->searchHelpURL().value_or(""));
}

} // namespace tapvert
