#pragma once
// ActionSheet: a modal choice of actions, a dark panel across the bottom of the dimmed
// screen with an optional title and one full-width button per action. Buttons keep the order
// of create(): the destructive button (if any) first, then the others, then the cancel button
// (if any), set apart from the rest. Return takes the first of the others. The delegate (held weakly) is told the pressed button's
// index. See ModalPanel for showing, keys and ownership. Main thread only.

#include "platform/ui/controls/ModalPanel.h"

#include <optional>

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // The button at `buttonIndex` was pressed; the sheet is already off the screen.
    virtual void actionSheet(ActionSheet& actionSheet, int buttonIndex) = 0;
};

class ActionSheet : public ModalPanel {
public:
    static constexpr double kButtonHeight = 44;

    static std::shared_ptr<ActionSheet> create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const std::optional<std::string>& destructiveButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);

    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }

    // The sheet always rises from the bottom of the screen; `view` (a toolbar, a tab bar or
    // any view) only says where it was asked for, as on the phone.
    void showInView(const std::shared_ptr<View>& view) { show(); }

    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    ActionSheet() = default;
    void layoutPanel(const Rect& screen) override;
    PanelButtonStyle styleForButtonAtIndex(int index) const override;
    void notifyDelegate(int index) override;

private:
    std::weak_ptr<ActionSheetDelegate> delegate_;
    int destructiveButtonIndex_ = kNoButton;
};

} // namespace platform
