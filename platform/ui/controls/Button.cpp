/*
 * Creates buttons; the factory answers a shared one with an empty frame.
 */
#include "platform/ui/controls/Button.h"

namespace platform {

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type) {}

} // namespace platform
