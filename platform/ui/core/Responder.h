#pragma once
// Responder: anything that takes part in touch and keyboard handling. Views and view
// controllers are responders; an unhandled touch phase goes to nextResponder() (a view's
// controller, else its superview; a controller's view's superview), and stops at the
// window. Keyboard text goes to the first responder, which Application tracks (not owned).
//
// Responders live in shared_ptr (weak references to them are taken). Main thread only.

#include "platform/ui/core/Touch.h"

#include <memory>
#include <string>

namespace platform {

// Names of the keys responders act on, as the shells name them (GDK's key names).
namespace KeyName {
inline constexpr const char* Return = "Return";
inline constexpr const char* KeypadEnter = "KP_Enter";
inline constexpr const char* Escape = "Escape";
inline constexpr const char* BackSpace = "BackSpace";
inline constexpr const char* Tab = "Tab";
inline constexpr const char* ShiftTab = "ISO_Left_Tab"; // Tab with Shift held
inline constexpr const char* Space = "space";
} // namespace KeyName

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Touch phases; the defaults pass the touches on to nextResponder().
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // Keyboard focus: only responders that answer canBecomeFirstResponder() take it.
    virtual bool canBecomeFirstResponder() const { return false; }
    // Virtual so that a composite view can pass the focus on to the field inside it.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Typed text (UTF-8) and the delete key, sent to the first responder.
    virtual void insertText(const std::string& text) {}
    virtual void deleteBackward() {}
    // A key that is not text, by its name (KeyName below). Answer true when handled; an
    // unhandled key goes on to nextResponder().
    virtual bool keyPressed(const std::string& keyName) { return false; }

protected:
    // Hooks around focus changes.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

    template <typename T>
    std::shared_ptr<T> sharedAs() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <typename T>
    std::shared_ptr<const T> sharedAs() const { return std::static_pointer_cast<const T>(shared_from_this()); }
    template <typename T>
    std::weak_ptr<T> weakAs() { return sharedAs<T>(); }
};

} // namespace platform
