#pragma once
// The look of navigation bars and toolbars, numbered as the phone numbers them, and the
// drawing they share. Main thread only.

#include "platform/graphics/GraphicsContext.h"

namespace platform {

enum class BarStyle : int { Default = 0, Black = 1, BlackTranslucent = 2 };

// Fills `rect` with the bar's background: a blue-grey or black sheen with a top highlight.
void drawBarBackground(GraphicsContext& context, const Rect& rect, BarStyle style);

} // namespace platform
