#pragma once
// TapvertSearchAdView: the banner of a search ad (medium 2). It looks like a search field
// inside the banner: the ad's picture as a bevelled tile at the left on a strip cut from the
// field's own background, the field tinted in the ad's colour with the ad's text as its
// placeholder, and the caption "Ads by Tapvert" at the right. The look is composed once into
// a picture when the view gets its ad; drawing only copies that picture.
//
// The field is only a picture: it takes no keyboard focus. A tap opens the search screen
// through the ad's owner (the controller) at once, with no click request and no click
// animation; the search screen sends the click later, with the query. Touch handling, the
// highlight and the touch records are the classic banner's.
//
// Ownership: as TapvertOldSchoolSingleAdView; the composed picture is owned. Create with
// create(frame). Main thread only.

#include "ads/views/TapvertOldSchoolSingleAdView.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace tapvert {

class TapvertSearchAdView : public TapvertOldSchoolSingleAdView {
public:
    static constexpr double kCaptionMaximumWidth = 40.0;
    static constexpr double kCaptionInset = 4.0;
    static constexpr double kCaptionHeightFactor = 2.2;

    // Where the parts go for bounds W x H, an ad picture w x h and a caption measured cw x ch.
    struct Layout {
        platform::Rect tile;
        platform::Rect searchBar;
        platform::Rect caption;
    };
    static Layout layout(platform::Size bounds, platform::Size image, platform::Size caption);

    explicit TapvertSearchAdView(const platform::Rect& frame);
    static std::shared_ptr<TapvertSearchAdView> create(const platform::Rect& frame);

    // Keeps the ad and composes its picture.
    void setAd(std::shared_ptr<TapvertAd> ad) override;
    // No action icon, and so no click animation view.
    void setActionIcon(const platform::Image& image) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    // Asks the controller for the search screen.
    void clickDidHappen() override;

    // The composed banner; null before the view has an ad.
    const platform::Image& searchAdImage() const { return searchAdImage_; }

private:
    platform::Image composeSearchAdImage() const;

    platform::Image searchAdImage_;
};

} // namespace tapvert
