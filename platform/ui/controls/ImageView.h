#pragma once
// ImageView: shows an image stretched to its bounds. Takes no touches unless enabled, so
// touches fall through to the views below. Main thread only.

#include "platform/ui/core/View.h"

namespace platform {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    // Sized to the image, at the origin.
    explicit ImageView(const Image& image);

    const Image& image() const { return image_; }
    void setImage(const Image& image);

    Size sizeThatFits(Size) const override { return image_.size(); }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    Image image_;
};

} // namespace platform
