/*
 * Records each touch start and end through the shared touch recorder, then lets the label handle
 * the touch as usual, so the touch also reaches the container.
 */
#include "ads/flex/TapvertLabelView.h"

namespace tapvert {

using namespace platform;

TapvertLabelView::TapvertLabelView(const Rect& frame) : Label(frame) { setUserInteractionEnabled(true); }

void TapvertLabelView::viewDidAppear() { startAnimation(layer()); }

void TapvertLabelView::touchesBegan(const TouchSet& touches, const Event& event) {
    // The flag is false for a start and true for an end; the base call afterwards passes the touch
    // on.
    touches_.record(touches, false, *this);
    Label::touchesBegan(touches, event);
}

void TapvertLabelView::touchesEnded(const TouchSet& touches, const Event& event) {
    touches_.record(touches, true, *this);
    Label::touchesEnded(touches, event);
}

} // namespace tapvert
