/*
 * Records each touch start and end through the touch recorder, then passes the touch to the base
 * view, so the container still sees it.
 */
#include "ads/flex/TapvertPlainView.h"

namespace tapvert {

using namespace platform;

TapvertPlainView::TapvertPlainView(const Rect& frame) : View(frame) { setUserInteractionEnabled(true); }

void TapvertPlainView::viewDidAppear() { startAnimation(layer()); }

void TapvertPlainView::touchesBegan(const TouchSet& touches, const Event& event) {
    // The flag is false for a start and true for an end; recording happens before the touch goes
    // on.
    touches_.record(touches, false, *this);
    View::touchesBegan(touches, event);
}

void TapvertPlainView::touchesEnded(const TouchSet& touches, const Event& event) {
    touches_.record(touches, true, *this);
    View::touchesEnded(touches, event);
}

} // namespace tapvert
