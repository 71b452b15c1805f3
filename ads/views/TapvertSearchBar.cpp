/*
 * Builds the search screen's bar: a live search field, with an optional bevelled tile on a strip
 * painted from the field's own background. create sets the field's frame and tint before it calls
 * tileImageViewWithFrame, because that function snapshots this same field. The tile rectangle
 * comes from the classic banner's rectForTileImage, so the tile sits where the search banner puts
 * it.
 */
#include "ads/views/TapvertSearchBar.h"

#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "platform/foundation/RunLoop.h"

namespace tapvert {

using namespace platform;

namespace {
// Pictures of views are taken at twice their size in points, so that they stay sharp in a
// window shown at scale 2.
constexpr double kPictureScale = 2.0;
} // namespace

TapvertSearchBar::TapvertSearchBar(const Rect& frame) : View(frame) {}

std::shared_ptr<TapvertSearchBar> TapvertSearchBar::create(const Rect& frame, const Image& tileImage,
                                                           const Color& tintColor) {
    auto bar = std::make_shared<TapvertSearchBar>(frame);
    if (tileImage) {
        Rect tile = TapvertOldSchoolSingleAdView::rectForTileImage(tileImage, frame);
        double x = tile.minX() + tile.width();
        // The field starts where the tile's rectangle ends and takes the rest of the width.
        bar->searchBar_ = std::make_shared<SearchField>(Rect(x, 0, frame.width() - x, frame.height()));
        // The tint is set before the snapshot so that the strip matches the tinted field.
        bar->searchBar_->setTintColor(tintColor);
        bar->tileImageView_ = tileImageViewWithFrame(Rect(Point{0, 0}, frame.size), tileImage, *bar->searchBar_);
        // The strip is added before the field, so the field is drawn above it where they overlap.
        bar->addSubview(bar->tileImageView_);
    } else {
        bar->searchBar_ = std::make_shared<SearchField>(Rect(Point{0, 0}, frame.size));
    }
    SearchField& field = *bar->searchBar_;
    bar->addSubview(bar->searchBar_);
    // The field stretches with the bar when the bar's width changes.
    field.setAutoresizingMask(AutoresizingFlexibleWidth);
    field.setTintColor(tintColor);
    field.setAutocorrectionType(TextAutocorrectionType::No);
    field.setAutocapitalizationType(TextAutocapitalizationType::None);
    field.setShowsCancelButton(true);
    return bar;
}

std::shared_ptr<ImageView> TapvertSearchBar::tileImageViewWithFrame(const Rect& frame, const Image& image,
                                                                    SearchField& searchBar) {
    Image barPicture = searchBar.snapshot(kPictureScale, RunLoop::main().now());
    const double pictureHeight = barPicture.size().height;
    // The leftmost column, at full height, is the field's plain background edge.
    Image column = barPicture.cropped(Rect(0, 0, 1, pictureHeight));

    GraphicsContext context(frame.size, kPictureScale);
    // One draw per point of width; a 320-point frame takes 320 draws of the column.
    for (double x = 0; x < frame.width(); x += 1) context.drawImage(column, Rect(x, 0, 1, pictureHeight));
    Rect tile = TapvertOldSchoolSingleAdView::rectForTileImage(image, frame);
    // The tile is drawn after the strip so that it sits on top.
    TapvertOldSchoolSingleAdView::drawTileImage(context, image, tile);

    auto view = std::make_shared<ImageView>(context.makeImage());
    view->setFrame(frame);
    return view;
}

} // namespace tapvert
