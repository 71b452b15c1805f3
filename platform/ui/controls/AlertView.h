#pragma once
// AlertView: a modal alert, a rounded blue panel in the middle of the dimmed screen with a
// title, an optional message and its buttons (two side by side, otherwise one above the
// other with the cancel button last). The cancel button, when given, has index 0 and the
// other buttons follow in order. The delegate (held weakly) is told the pressed button's
// index. See ModalPanel for showing, keys and ownership. Main thread only.

#include "platform/ui/controls/ModalPanel.h"

#include <optional>

namespace platform {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The button at `buttonIndex` was pressed; the alert is already off the screen.
    virtual void alertView(AlertView& alertView, int buttonIndex) = 0;
};

class AlertView : public ModalPanel {
public:
    static constexpr double kWidth = 284;
    static constexpr double kButtonHeight = 43;

    static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    AlertView() = default;
    void layoutPanel(const Rect& screen) override;
    PanelButtonStyle styleForButtonAtIndex(int) const override { return PanelButtonStyle::AlertButton; }
    void notifyDelegate(int index) override;

private:
    std::weak_ptr<AlertViewDelegate> delegate_;
};

} // namespace platform
