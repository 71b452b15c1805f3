#pragma once
// PanelButton: a titled, rounded button of the modal panels (alerts and action sheets). It
// draws its own face in one of three looks and answers its title as what it shows, so the
// headless runner can press it by name. Presses are Control actions. Main thread only.

#include "platform/graphics/Font.h"
#include "platform/ui/controls/Control.h"

#include <string>

namespace platform {

enum class PanelButtonStyle {
    AlertButton,   // light glass on an alert's blue panel, white title
    SheetButton,   // light face, dark title (an action sheet's choices)
    SheetCancel,   // dark face, white title (an action sheet's cancel button)
    SheetDestructive, // red face, white title (an action sheet's destructive choice)
};

class PanelButton : public Control {
public:
    static constexpr double kCornerRadius = 6;

    PanelButton(const std::string& title, PanelButtonStyle style);

    const std::string& title() const { return title_; }
    PanelButtonStyle style() const { return style_; }
    // The button Return presses draws its title in bold.
    bool isDefault() const { return default_; }
    void setDefault(bool isDefault);

    std::string accessibilityLabel() const override { return title_; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::string title_;
    PanelButtonStyle style_;
    bool default_ = false;
};

// Adds a rectangle with rounded corners to the context's path.
void addRoundedRectPath(GraphicsContext& context, const Rect& rect, double radius);

} // namespace platform
