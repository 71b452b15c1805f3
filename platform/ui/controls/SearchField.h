#pragma once
// SearchField: an editable one-line search field on a bar of its tint colour: a white rounded
// field with a magnifying glass, the text or, while empty, a grey placeholder, and optionally a
// Cancel button at the right. A tap on the field gives it the keyboard focus (the keyboard
// shows); typed text arrives through the responder calls (insertText, deleteBackward,
// keyPressed). Return is the search button, Escape the Cancel button when it is shown. The
// Cancel button is a subview that answers to its title, "Cancel".
//
// The delegate hears of every change the user makes to the text, of the search button and of
// the Cancel button; setText() is the program's own change and is not reported.
//
// Ownership: the delegate is not owned. Create with std::make_shared. Main thread only.

#include "platform/graphics/Font.h"
#include "platform/ui/core/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class SearchField;

class SearchFieldDelegate {
public:
    virtual ~SearchFieldDelegate() = default;
    virtual void searchFieldTextDidChange(SearchField& field, const std::string& text) {}
    virtual void searchFieldSearchButtonClicked(SearchField& field) {}
    virtual void searchFieldCancelButtonClicked(SearchField& field) {}
};

// The phone's numbering.
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

class SearchField : public View {
public:
    static constexpr double kFieldHeight = 31.0;
    static constexpr double kCancelButtonWidth = 60.0;
    static Font textFont() { return Font("Helvetica", 15.0); }
    static const Color kDefaultTintColor;

    explicit SearchField(const Rect& frame = {});
    ~SearchField() override;

    void setDelegate(std::weak_ptr<SearchFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchFieldDelegate> delegate() const { return delegate_.lock(); }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows);
    TextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrectionType_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalizationType_ = type; }

    // Where the white field and the Cancel button are, in the view's coordinates.
    Rect textFieldFrame() const;
    std::optional<Rect> cancelButtonFrame() const;

    // The keyboard focus; taking it shows the keyboard, giving it up hides it.
    bool canBecomeFirstResponder() const override { return true; }
    // Text typed at the caret (always the end). A line break is the search button; other
    // control characters are dropped.
    void insertText(const std::string& text) override;
    // Removes the last character.
    void deleteBackward() override;
    // Return searches; Escape presses Cancel when it is shown; BackSpace deletes.
    bool keyPressed(const std::string& keyName) override;

    // A tap on the field gives it the focus.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    // The text, or the placeholder while there is none.
    std::string accessibilityLabel() const override { return text_.empty() ? placeholder_ : text_; }
    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    class CancelButton;
    void userChangedText(std::string text);
    void cancelButtonClicked();

    std::weak_ptr<SearchFieldDelegate> delegate_;
    std::string text_;
    std::string placeholder_;
    Color tintColor_ = kDefaultTintColor;
    bool showsCancelButton_ = false;
    TextAutocorrectionType autocorrectionType_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType_ = TextAutocapitalizationType::Sentences;
    // A subview of its own, so that it answers to its title like any button.
    std::shared_ptr<CancelButton> cancelButton_;
    bool hasKeyboard_ = false;
};

} // namespace platform
