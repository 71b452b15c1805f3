#pragma once
// Button: a control for presses. The custom type draws nothing of its own (only its
// background colour, when it has one), so the views behind it show through: an invisible
// press area. Main thread only.

#include "platform/ui/controls/Control.h"

#include <memory>

namespace platform {

enum class ButtonType : int { Custom = 0 };

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    explicit Button(ButtonType type, const Rect& frame = {});
    ButtonType buttonType() const { return type_; }

private:
    ButtonType type_;
};

} // namespace platform
