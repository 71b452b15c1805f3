#pragma once
// TapvertTextAdLayout: where the classic banner puts the parts of a text ad: the bevelled
// icon at the left, the text in the middle, the caption under it when the text is a single
// line, the action icon at the right. Pure arithmetic over sizes, so the drawing and the
// tests share it. A value; any thread may use it.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <optional>

namespace tapvert {

struct TapvertTextAdLayout {
    static constexpr double kIconLeftMargin = 4.0;
    static constexpr double kIconTextGap = 8.0;
    static constexpr double kActionIconRightMargin = 4.0;
    static constexpr double kTextActionIconGap = 8.0;
    static constexpr double kCaptionGap = 4.0;
    // Taller text than this (a second line) leaves no room for the caption.
    static constexpr double kCaptionThreshold = 24.0;

    platform::Point iconOrigin;   // where the icon image is drawn
    platform::Size iconOuterSize; // the image with its bevel: one point more each way
    double textAreaLeft = 0;
    double textAreaRight = 0;
    platform::Rect textRect;
    std::optional<platform::Rect> captionRect;

    double maximumTextWidth() const { return textAreaRight - textAreaLeft; }

    // The layout in a view of `bounds` size for an icon image and an action icon of the
    // given sizes. `measureText` answers the text's size when laid out in (maximum width,
    // view height); `measureCaption` the caption's size within (maximum width, the height left
    // under the text), on one line when it fits there, else wrapped and then shortened.
    static TapvertTextAdLayout compute(platform::Size bounds, platform::Size iconImageSize,
                                       platform::Size actionImageSize,
                                       const std::function<platform::Size(platform::Size constraint)>& measureText,
                                       const std::function<platform::Size(platform::Size constraint)>& measureCaption);
    // The action icon's frame: at the right, centred vertically, at its own size.
    static platform::Rect actionIconFrame(platform::Size bounds, platform::Size imageSize);
};

} // namespace tapvert
