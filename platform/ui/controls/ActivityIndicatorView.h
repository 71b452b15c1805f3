#pragma once
// ActivityIndicatorView: the spinner shown while something is pending: twelve spokes around
// the centre, fading behind the brightest, turning one step (30°) every 1/12 s on the run
// loop clock while animating. The turning is a layer animation keyed "spin", so it is
// evaluated at drawing time and needs no timer. Hidden while stopped unless
// hidesWhenStopped is off. Takes no touches. Main thread only.

#include "platform/ui/core/View.h"

namespace platform {

// The phone's numbering.
enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    // Sized for the style (37 x 37 for WhiteLarge, 20 x 20 for the others), at the origin.
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    // The white style in `frame`; the spokes scale to the bounds.
    explicit ActivityIndicatorView(const Rect& frame);

    static Size sizeForStyle(ActivityIndicatorViewStyle style);
    static constexpr int kSpokeCount = 12;
    static constexpr const char* kSpinAnimationKey = "spin";

    ActivityIndicatorViewStyle style() const { return style_; }
    // Keeps the frame; the drawing follows the new colour.
    void setStyle(ActivityIndicatorViewStyle style);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Size sizeThatFits(Size) const override { return sizeForStyle(style_); }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    ActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace platform
