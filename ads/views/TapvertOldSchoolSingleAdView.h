#pragma once
// TapvertOldSchoolSingleAdView: the classic banner. It draws a text ad (medium 0: a shiny
// background in the ad's colour, the ad's image as a small bevelled icon, the text, the
// caption "Ads by Tapvert" when there is room, the action icon) or an image banner (medium
// 1: the image unscaled at the top-left corner, the action icon), and turns touches into
// clicks: highlighted while a finger is down, every touch start and end recorded, a click
// when a touch ends inside the banner. The class functions draw bevelled, rounded icons for
// the search banner and the search bar too.
//
// Ownership: as TapvertSingleAdView; the action icon is an ImageView subview, which the
// base's click animation view names (weak). Create with create(frame) or std::make_shared.
// Main thread only.

#include "ads/views/TapvertSingleAdView.h"
#include "ads/views/TapvertTextAdLayout.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/ImageView.h"

#include <memory>
#include <optional>

namespace tapvert {

class TapvertOldSchoolSingleAdView : public TapvertSingleAdView {
public:
    static constexpr double kIconCornerRadius = 6.5;
    static constexpr double kShineEnd = 0.4375; // of the height
    static constexpr double kTileX = 6.0;
    static constexpr const char* kCaptionKey = "Ads by Tapvert";
    static platform::Font textFont() { return platform::Font("Helvetica-Bold", 13.0); }
    static platform::Font captionFont() { return platform::Font("Helvetica", 9.5); }
    // The banner shows a few lines at most; a text from the server is laid out only this far,
    // well beyond what three lines hold, so that any text costs what a short one does.
    static constexpr size_t kMaximumShownCharacters = 1000;
    // `text` cut after kMaximumShownCharacters characters.
    static std::string shownText(const std::string& text);

    explicit TapvertOldSchoolSingleAdView(const platform::Rect& frame);
    static std::shared_ptr<TapvertOldSchoolSingleAdView> create(const platform::Rect& frame);
    ~TapvertOldSchoolSingleAdView() override;

    // Keeps the ad, then shows its action icon.
    void setAd(std::shared_ptr<TapvertAd> ad) override;
    // Replaces the action icon view: at the right, centred vertically, at the image's size.
    virtual void setActionIcon(const platform::Image& image);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    void drawShineBackgroundWithBaseColor(platform::GraphicsContext& context, const platform::Color& color);
    // The text ad's layout in the current bounds (measuring the ad's text and the caption).
    TapvertTextAdLayout textAdLayout() const;

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;
    // Whether the touch lies in (0, 0, width, height): left and top edges in, right and bottom out.
    bool touchIsInSelf(const platform::Touch& touch) const;
    // Sends {"interactions": storedTouches} to the controller and starts a new history.
    virtual void clickDidHappen();

    double timeIntervalSinceFirstRender() const override;
    // When the view first drew a ready ad (run loop clock); none before.
    const std::optional<double>& dateOfFirstRender() const { return dateOfFirstRender_; }
    // The touches since the last click; null when there are none.
    const std::shared_ptr<TouchHistory>& storedTouches() const { return storedTouches_; }
    std::shared_ptr<platform::ImageView> actionIconView() const { return actionIconView_.lock(); }

    // The outer size of a bevelled icon: the image's size plus one point each way.
    static platform::Size sizeWithBevelsAndRoundedCornersForImage(const platform::Image& image);
    // The image clipped to a rounded rectangle at `point`, outlined dark at the top left and
    // light at the bottom right, as if set into the banner.
    static void drawImage(platform::GraphicsContext& context, const platform::Image& image, platform::Point point,
                          double radius);
    // A bevelled icon at the rectangle's origin with the standard radius (its size is unused).
    static void drawTileImage(platform::GraphicsContext& context, const platform::Image& image,
                              const platform::Rect& rect);
    // A bevelled icon's rectangle: 6 points in, centred vertically in `parentContainer`.
    static platform::Rect rectForTileImage(const platform::Image& image, const platform::Rect& parentContainer);

protected:
    // The caption "Ads by Tapvert" in the user's language.
    std::string captionText() const;
    // Notes the first draw (the time touch records count from); later calls change nothing.
    void noteFirstRender();

private:
    // What a text ad shows, laid out: kept until the ad, the size or the caption changes.
    struct TextAdLook {
        const TapvertAd* ad = nullptr;
        platform::Size bounds, iconSize, actionSize;
        std::string caption;
        std::string text;
        TapvertTextAdLayout layout;
    };
    const TextAdLook& textAdLook() const;
    mutable std::optional<TextAdLook> look_;
    std::optional<double> dateOfFirstRender_;
    std::shared_ptr<TouchHistory> storedTouches_;
    std::weak_ptr<platform::ImageView> actionIconView_;
};

} // namespace tapvert
