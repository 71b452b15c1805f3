#pragma once
// ModalPanel: what alerts and action sheets share. A panel has a title, an optional message
// and titled buttons numbered in the order they were added; one may be the cancel button
// (Escape presses it) and one the default button (Return presses it). show() puts the panel
// in a window of its own in front of the others, over the whole screen dimmed, and takes the
// keyboard; the screen below takes no touches until a button is pressed. A pressed button
// (touch, key, or clickButtonAtIndex()) takes the panel off the screen first and then tells
// the subclass's delegate its index, so the delegate may show another panel at once.
//
// Ownership: while shown, a panel is kept alive by the list of shown panels (shownPanels());
// the creator need not keep it. Its window is its own. Delegates are held weakly by the
// subclasses. Create panels through the subclasses' create(). Main thread only.

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PanelButton.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;

class ModalPanel : public View {
public:
    static constexpr int kNoButton = -1;
    // How dark the screen behind a panel becomes (the alpha of black laid over it).
    static constexpr double kDimAlpha = 0.45;

    ~ModalPanel() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);

    // Answers the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    std::shared_ptr<PanelButton> buttonAtIndex(int index) const;
    // kNoButton when there is none.
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int index);
    // The button Return presses: the one set, else the last button that is not the cancel
    // button, else the cancel button; kNoButton when the panel has no buttons.
    int defaultButtonIndex() const;
    void setDefaultButtonIndex(int index);

    // Shows the panel in front of everything; nothing when it is already shown.
    void show();
    bool isVisible() const { return window_ != nullptr; }
    // Takes the panel off the screen without telling the delegate.
    void dismissWithClickedButtonIndex(int index);
    // As if the button at `index` was pressed: off the screen, then the delegate is told.
    // Nothing for an index out of range or a panel not shown.
    void clickButtonAtIndex(int index);

    // The panels on the screen, back to front.
    static std::vector<std::shared_ptr<ModalPanel>> shownPanels();
    // Takes every panel off the screen without telling delegates (tests).
    static void dismissAllForTesting();

    // Return and the keypad's Enter press the default button, Escape the cancel button.
    bool keyPressed(const std::string& keyName) override;
    bool canBecomeFirstResponder() const override { return true; }

protected:
    ModalPanel();
    // Sizes and places the panel and its buttons (the panel's superview is the whole screen).
    virtual void layoutPanel(const Rect& screen) = 0;
    virtual PanelButtonStyle styleForButtonAtIndex(int index) const = 0;
    // Tells the delegate (if it still lives) that the button at `index` was pressed.
    virtual void notifyDelegate(int index) = 0;
    // The buttons in index order.
    const std::vector<std::shared_ptr<PanelButton>>& buttons() const { return buttons_; }
    // The title and the message, as labels the subclass styles and places; made on first use.
    const std::shared_ptr<Label>& titleLabel();
    const std::shared_ptr<Label>& messageLabel();

private:
    void rebuildButtons();
    void relayoutIfShown();
    void removeFromScreen();

    std::string title_;
    std::string message_;
    std::vector<std::string> buttonTitles_;
    std::vector<std::shared_ptr<PanelButton>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    int cancelButtonIndex_ = kNoButton;
    int defaultButtonIndex_ = kNoButton;
    std::shared_ptr<Window> window_;
    std::weak_ptr<Window> previousKeyWindow_;
    std::weak_ptr<Responder> previousFirstResponder_;
};

} // namespace platform
