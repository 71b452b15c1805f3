/*
 * Shows one image scaled to fill the bounds; it starts non-interactive and not opaque.
 */
#include "platform/ui/controls/ImageView.h"

namespace platform {

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(const Image& image) : ImageView(Rect({0, 0}, image.size())) { image_ = image; }

void ImageView::setImage(const Image& image) {
    image_ = image;
    setNeedsDisplay();
}

void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    // Nothing is drawn while the image tests false, leaving the view transparent.
    if (image_) context.drawImage(image_, bounds());
}

} // namespace platform
