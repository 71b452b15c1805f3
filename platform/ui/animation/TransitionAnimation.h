#pragma once
// TransitionAnimation: a change of a whole layer's content shown as a movement (flip about
// the vertical axis, page curl) instead of a cut. It carries a picture of the old content,
// taken when the transition was set up; the new content is the layer's live content. The
// layer's view draws it (View::renderAsSubview) while it runs; it animates no property.
// Main thread only.

#include "platform/graphics/Image.h"
#include "platform/ui/animation/Animation.h"

namespace platform {

enum class TransitionType { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };

class TransitionAnimation : public Animation {
public:
    TransitionAnimation() = default;
    TransitionAnimation(TransitionType type, Image oldContent) : type(type), oldContent(std::move(oldContent)) {}
    std::shared_ptr<Animation> clone() const override { return std::make_shared<TransitionAnimation>(*this); }

    TransitionType type = TransitionType::None;
    // The old content in the layer's bounds (may be null: nothing is shown for it).
    Image oldContent;

    // How far along (0 ... 1, paced) the transition is at `parentTime`; nothing when it
    // shows nothing then.
    std::optional<double> progress(double parentTime) const;
    void apply(double, LayerState&) const override {}
};

} // namespace platform
