/*
 * Computes the text ad's rectangles from sizes alone. The two measuring callbacks are its only
 * contact with fonts, so drawing and tests run the same arithmetic. compute places the icon, the
 * text area between the icons, and the text with its optional caption centred as one block.
 */
#include "ads/views/TapvertTextAdLayout.h"

#include <algorithm>

namespace tapvert {

using namespace platform;

TapvertTextAdLayout TapvertTextAdLayout::compute(Size bounds, Size iconImageSize, Size actionImageSize,
                                                 const std::function<Size(Size constraint)>& measureText,
                                                 const std::function<Size(Size constraint)>& measureCaption) {
    TapvertTextAdLayout layout;
    const double width = bounds.width, height = bounds.height;
    layout.iconOuterSize = {iconImageSize.width + 1.0, iconImageSize.height + 1.0};
    layout.iconOrigin = {kIconLeftMargin, (height - layout.iconOuterSize.height) * 0.5};
    // Example: bounds 320x50, icon 38x38, action 20x20 give an outer icon of 39x39 at (4, 5.5),
    // and a text area from 51 to 288, 237 wide.
    layout.textAreaLeft = layout.iconOuterSize.width + kIconLeftMargin + kIconTextGap;
    layout.textAreaRight = width - kActionIconRightMargin - actionImageSize.width - kTextActionIconGap;

    Size text = measureText(Size{layout.maximumTextWidth(), height});
    double blockHeight = text.height;
    // In that example a one-line text 16 high gets a caption measured in 237 by 30 (50 - 16 - 4).
    bool withCaption = text.height <= kCaptionThreshold;
    Size captionSize;
    if (withCaption) {
        // A long translation of the caption stays in the text area, under the text.
        captionSize = measureCaption(Size{layout.maximumTextWidth(), height - text.height - kCaptionGap});
        captionSize.width = std::min(captionSize.width, layout.maximumTextWidth());
        blockHeight += kCaptionGap + captionSize.height;
    }
    // With a caption 12 high the block is 32 high (16 + 4 + 12), so it starts at 9, and the
    // caption starts at 29.
    double top = (height - blockHeight) * 0.5;
    // The text's own measured width is used, not the whole area; the text starts at the area's
    // left edge.
    layout.textRect = Rect(layout.textAreaLeft, top, text.width, text.height);
    if (withCaption) {
        // Right-aligned with the text area, just under the text.
        layout.captionRect = Rect(layout.textAreaRight - captionSize.width, top + text.height + kCaptionGap,
                                  captionSize.width, captionSize.height);
    }
    return layout;
}

Rect TapvertTextAdLayout::actionIconFrame(Size bounds, Size imageSize) {
    // Example: bounds 320x50 and a 20x20 image give (296, 15, 20, 20).
    return Rect(bounds.width - kActionIconRightMargin - imageSize.width, (bounds.height - imageSize.height) * 0.5,
                imageSize.width, imageSize.height);
}

} // namespace tapvert
