/*
 * The shared behaviour of modal panels: keeping the buttons in step with their titles and roles,
 * putting the panel into a dimmed full-screen window, and giving the key window and first
 * responder back when it leaves. A process-wide list holds the shown panels back to front and
 * keeps them alive while shown. Subclasses supply layout, button styles and delegate calls.
 * Setters call rebuildButtons() or relayoutIfShown(), so a shown panel is laid out again at once.
 * A pressed button takes the panel off the screen before the delegate hears of it.
 */
#include "platform/ui/controls/ModalPanel.h"

#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<std::shared_ptr<ModalPanel>>& shownList() {
    // Never deleted, so no destructor for the list or its panels runs at exit.
    static auto* list = new std::vector<std::shared_ptr<ModalPanel>>(); // lives as long as the process
    return *list;
}
} // namespace

ModalPanel::ModalPanel() { setOpaque(false); }

ModalPanel::~ModalPanel() = default;

void ModalPanel::setTitle(const std::string& title) {
    title_ = title;
    relayoutIfShown();
}

void ModalPanel::setMessage(const std::string& message) {
    message_ = message;
    relayoutIfShown();
}

const std::shared_ptr<Label>& ModalPanel::titleLabel() {
    // Made once and added as a subview; later calls only refresh the text, so the label shows the
    // current title.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        // A Label starts with a white background; clearing it lets the panel show through.
        titleLabel_->setBackgroundColor(std::nullopt);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        addSubview(titleLabel_);
    }
    titleLabel_->setText(title_);
    return titleLabel_;
}

const std::shared_ptr<Label>& ModalPanel::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setBackgroundColor(std::nullopt);
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        addSubview(messageLabel_);
    }
    messageLabel_->setText(message_);
    return messageLabel_;
}

void ModalPanel::relayoutIfShown() {
    // Only a shown panel has a window; an unshown one is laid out by show().
    if (window_) layoutPanel(window_->bounds());
    setNeedsDisplay();
}

int ModalPanel::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    rebuildButtons();
    // The index is the position in the list: the third title added answers 2.
    return int(buttonTitles_.size()) - 1;
}

std::string ModalPanel::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[size_t(index)];
}

std::shared_ptr<PanelButton> ModalPanel::buttonAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return nullptr;
    return buttons_[size_t(index)];
}

void ModalPanel::setCancelButtonIndex(int index) {
    // An index out of range stores kNoButton: 5 with three buttons gives -1.
    cancelButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : kNoButton;
    rebuildButtons();
}

int ModalPanel::defaultButtonIndex() const {
    if (defaultButtonIndex_ >= 0 && defaultButtonIndex_ < numberOfButtons()) return defaultButtonIndex_;
    // For example, with three buttons and cancel at 2 the default is 1; with cancel at 0 it is 2;
    // a single button that is the cancel button is the default too.
    for (int i = numberOfButtons() - 1; i >= 0; --i) {
        if (i != cancelButtonIndex_) return i;
    }
    return cancelButtonIndex_;
}

void ModalPanel::setDefaultButtonIndex(int index) {
    // Stored as given; defaultButtonIndex() checks the range on each read.
    defaultButtonIndex_ = index;
    rebuildButtons();
}

// Buttons are rebuilt whole when their set or roles change: their look depends on both.
void ModalPanel::rebuildButtons() {
    // The old buttons leave the view before the new ones are added.
    for (auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    int defaultIndex = defaultButtonIndex();
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        auto button = std::make_shared<PanelButton>(buttonTitles_[size_t(i)], styleForButtonAtIndex(i));
        button->setDefault(i == defaultIndex);
        // The panel holds its buttons strongly, so a strong capture here would make a cycle; i is
        // fixed because any change rebuilds every button.
        std::weak_ptr<ModalPanel> weak = sharedAs<ModalPanel>();
        button->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto panel = weak.lock()) panel->clickButtonAtIndex(i);
        });
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
    relayoutIfShown();
}

void ModalPanel::show() {
    if (window_) return;
    auto& app = Application::shared();
    // Taken before the panel's window becomes key, so that removal can give them back.
    previousKeyWindow_ = app.keyWindow();
    previousFirstResponder_ = app.firstResponder();
    auto self = sharedAs<ModalPanel>();
    window_ = std::make_shared<Window>(Screen::main().bounds());
    window_->setBackgroundColor(Color::rgba(0, 0, 0, kDimAlpha));
    window_->setOpaque(false);
    window_->addSubview(self);
    layoutPanel(window_->bounds());
    // From here the list owns the panel, so its creator may let it go.
    shownList().push_back(self);
    window_->makeKeyAndVisible();
    // After the window is key, so the panel receives Return and Escape.
    becomeFirstResponder();
}

void ModalPanel::removeFromScreen() {
    if (!window_) return;
    auto self = sharedAs<ModalPanel>(); // the list may hold the last reference
    auto& list = shownList();
    std::erase(list, self);
    // Focus is handed back only if the panel still held it, and only to a responder that still
    // lives.
    if (isFirstResponder()) {
        resignFirstResponder();
        if (auto previous = previousFirstResponder_.lock()) previous->becomeFirstResponder();
    }
    // Moved out first, so isVisible() is already false and a nested call returns at once.
    auto window = std::move(window_);
    window->setHidden(true);
    removeFromSuperview();
    auto& app = Application::shared();
    // Reassigned only when this panel's window was key; with two panels shown, removing the top
    // one makes the one below key.
    if (app.keyWindow() == window) {
        // The key window goes back to the panel shown before this one, else to the window
        // that had it before.
        if (!list.empty()) {
            list.back()->window_->makeKeyWindow();
        } else if (auto previous = previousKeyWindow_.lock(); previous && !previous->isHidden()) {
            previous->makeKeyWindow();
        } else {
            app.setKeyWindow(nullptr);
        }
    }
    app.setNeedsDisplay();
}

void ModalPanel::dismissWithClickedButtonIndex(int) { removeFromScreen(); }

void ModalPanel::clickButtonAtIndex(int index) {
    if (!window_ || index < 0 || index >= numberOfButtons()) return;
    // Keeps the panel alive after removeFromScreen() drops the list's reference, so
    // notifyDelegate() runs on a live object.
    auto self = sharedAs<ModalPanel>();
    removeFromScreen();
    // Called after removal, so the delegate may show another panel at once.
    notifyDelegate(index);
}

// Answers a copy of the list.
std::vector<std::shared_ptr<ModalPanel>> ModalPanel::shownPanels() { return shownList(); }

void ModalPanel::dismissAllForTesting() {
    // A copy, since removeFromScreen() erases from the list; going front to back hands the key
    // window to the panel below each time.
    auto panels = shownList();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) (*it)->removeFromScreen();
}

bool ModalPanel::keyPressed(const std::string& keyName) {
    if (!window_) return false;
    if (keyName == KeyName::Return || keyName == KeyName::KeypadEnter) {
        int index = defaultButtonIndex();
        // With no buttons the key is not handled, so the caller can pass it on.
        if (index == kNoButton) return false;
        clickButtonAtIndex(index);
        return true;
    }
    if (keyName == KeyName::Escape) {
        // Without a cancel button Escape is not handled either.
        if (cancelButtonIndex_ == kNoButton) return false;
        clickButtonAtIndex(cancelButtonIndex_);
        return true;
    }
    return false;
}

} // namespace platform
