/*
 * Draws a tinted search bar containing a rounded text field with a magnifying glass, the text or
 * placeholder, and a caret, plus an optional Cancel button subview. Typing arrives through
 * insertText, deleteBackward and keyPressed, and every text change goes through userChangedText,
 * which redraws and tells the delegate. A line break or Return reports a search instead. A touch
 * released on the field makes it first responder, which shows the shared keyboard and the caret,
 * and resigning hides them again. textFieldFrame and cancelButtonFrame share one layout, so
 * drawing and button placement agree.
 */
#include "platform/ui/controls/SearchField.h"

#include "platform/ui/controls/Keyboard.h"

#include <glib.h>

#include <algorithm>
#include <numbers>

namespace platform {

const Color SearchField::kDefaultTintColor{0.427, 0.518, 0.635, 1.0};

namespace {

constexpr double kMargin = 6.0;

// A lighter or darker shade of `color`, towards white (amount > 0) or black (< 0).
Color shade(const Color& color, double amount) {
    // Each channel moves the given fraction towards 1 or towards 0. Amount 0.35 on channel 0.4
    // gives 0.4 + 0.6*0.35 = 0.61, and amount -0.2 on 0.5 gives 0.4.
    auto mix = [amount](double channel) { return amount >= 0 ? channel + (1 - channel) * amount : channel * (1 + amount); };
    return {mix(color.red), mix(color.green), mix(color.blue), color.alpha};
}

void addRoundedRect(GraphicsContext& context, const Rect& rect, double radius) {
    // The radius is limited to half the shorter side, so a radius of half the height gives a
    // capsule.
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    // The path is begun here, so each call replaces the context's current path instead of adding
    // to it.
    context.beginPath();
    context.moveTo({left + radius, top});
    context.addArcToPoint({right, top}, {right, top + radius}, radius);
    context.addArcToPoint({right, bottom}, {right - radius, bottom}, radius);
    context.addArcToPoint({left, bottom}, {left, bottom - radius}, radius);
    context.addArcToPoint({left, top}, {left + radius, top}, radius);
    context.closePath();
}

// Drops control characters (a line break is handled before this).
std::string printable(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7f) result.push_back(char(c));
    return result;
}

} // namespace

// Tracks its own press. A click counts only when a pressed touch ends inside the button.
class SearchField::CancelButton : public View {
public:
    explicit CancelButton(std::weak_ptr<SearchField> field) : field_(std::move(field)) {}
    std::string accessibilityLabel() const override { return "Cancel"; }

    void touchesBegan(const TouchSet&, const Event&) override { setPressed(true); }
    void touchesMoved(const TouchSet& touches, const Event&) override {
        // The pressed look follows the finger as it moves in and out of the button.
        if (!touches.empty()) setPressed(inside(*touches.front()));
    }
    void touchesEnded(const TouchSet& touches, const Event&) override {
        bool clicked = pressed_ && !touches.empty() && inside(*touches.front());
        setPressed(false);
        // The button holds its field weakly. The field owns the button through cancelButton_.
        if (auto field = field_.lock(); field && clicked) field->cancelButtonClicked();
    }
    void touchesCancelled(const TouchSet&, const Event&) override { setPressed(false); }

    void drawRect(GraphicsContext& context, const Rect&) override {
        auto field = field_.lock();
        // Once the field is gone, the button draws with the default tint.
        const Color tint = field ? field->tintColor() : kDefaultTintColor;
        // The half-point inset keeps the 1-point outline inside the bounds.
        Rect area(Point{0.5, 0.5}, Size{bounds().width() - 1, bounds().height() - 1});
        addRoundedRect(context, area, 5);
        // The face is darkened by 0.2, or by 0.45 while pressed.
        context.setFillColor(shade(tint, pressed_ ? -0.45 : -0.2));
        context.fillPath();
        addRoundedRect(context, area, 5);
        context.setLineWidth(1.0);
        context.setStrokeColor(shade(tint, -0.5));
        context.strokePath();
        context.setFillColor(Color::white());
        Font font("Helvetica-Bold", 12.0);
        Rect label(0, bounds().height() / 2 - font.lineHeight() / 2, bounds().width(), font.lineHeight());
        context.drawText("Cancel", label, font, LineBreakMode::Clip, TextAlignment::Center);
    }

private:
    // The hit test uses the button's own coordinates, so the rect starts at the origin.
    bool inside(const Touch& touch) const { return Rect(Point{0, 0}, bounds().size).contains(touch.locationInView(this)); }
    void setPressed(bool pressed) {
        // Setting the same state again does not redraw.
        if (pressed == pressed_) return;
        pressed_ = pressed;
        setNeedsDisplay();
    }

    std::weak_ptr<SearchField> field_;
    bool pressed_ = false;
};

SearchField::SearchField(const Rect& frame) : View(frame) {}

SearchField::~SearchField() {
    // The focus dies with the field; the keyboard goes with it.
    if (hasKeyboard_) Keyboard::shared().hide();
}

void SearchField::setText(const std::string& text) {
    // Text set here does not reach the delegate; only typed changes, through userChangedText, do.
    text_ = text;
    setNeedsDisplay();
}

void SearchField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void SearchField::setTintColor(const Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
    // The cancel button draws with the field's tint, so it is redrawn as well.
    if (cancelButton_) cancelButton_->setNeedsDisplay();
}

void SearchField::setShowsCancelButton(bool shows) {
    showsCancelButton_ = shows;
    // The button is made once and kept while hidden, so showing it again reuses the same view.
    if (shows && !cancelButton_) {
        cancelButton_ = std::make_shared<CancelButton>(weakAs<SearchField>());
        cancelButton_->setBackgroundColor(std::nullopt);
    }
    if (cancelButton_) {
        if (shows) addSubview(cancelButton_);
        else cancelButton_->removeFromSuperview();
    }
    // The text field narrows or widens with the button, so both layout and drawing are refreshed.
    setNeedsLayout();
    setNeedsDisplay();
}

void SearchField::layoutSubviews() {
    // Nothing is placed when the button is hidden or has never been made.
    if (auto frame = cancelButtonFrame(); frame && cancelButton_) cancelButton_->setFrame(*frame);
}

Rect SearchField::textFieldFrame() const {
    // This is the field's right edge. With no cancel button on a 320-wide bar it is 314, giving a
    // field 308 wide. With the button shown, another kCancelButtonWidth + 6 comes off.
    double right = bounds().width() - kMargin - (showsCancelButton_ ? kCancelButtonWidth + kMargin : 0);
    // The field is at most kFieldHeight tall and keeps 6 points clear above and below; a 44-tall
    // bar allows 32.
    double height = std::min(kFieldHeight, std::max(0.0, bounds().height() - 2 * kMargin));
    return Rect(kMargin, (bounds().height() - height) * 0.5, std::max(0.0, right - kMargin), height);
}

std::optional<Rect> SearchField::cancelButtonFrame() const {
    if (!showsCancelButton_) return std::nullopt;
    Rect field = textFieldFrame();
    // The button shares the field's top and height and sits against the right margin.
    return Rect(bounds().width() - kMargin - kCancelButtonWidth, field.minY(), kCancelButtonWidth, field.height());
}

// ---- editing ----

void SearchField::userChangedText(std::string text) {
    // Typing that leaves the text unchanged neither redraws nor tells the delegate.
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
    auto self = sharedAs<SearchField>(); // the delegate may drop the field
    if (auto target = delegate()) target->searchFieldTextDidChange(*this, text_);
}

void SearchField::insertText(const std::string& text) {
    // Text that is not UTF-8 cannot be shown or sent; it is not typed.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return;
    size_t start = 0;
    // Each line break reports a search between the pieces of text around it. "ab\ncd" appends
    // "ab", reports a search, then appends "cd". "\r\n" counts as two breaks, so it reports two
    // searches.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string part = printable(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Empty pieces, such as the gap between two breaks, cause no change call.
        if (!part.empty()) userChangedText(text_ + part);
        // After a trailing break, start equals the size, so one more pass takes an empty piece and
        // stops here.
        if (end == std::string::npos) break;
        // This keeps the field alive through the delegate call, which may release it.
        auto self = sharedAs<SearchField>();
        if (auto target = delegate()) target->searchFieldSearchButtonClicked(*this);
        start = end + 1;
    }
}

void SearchField::deleteBackward() {
    if (text_.empty()) return;
    const char* begin = text_.c_str();
    // The cut falls at the start of the last character, so a multibyte character is removed whole:
    // "aé" becomes "a". A null result empties the text.
    const char* previous = g_utf8_find_prev_char(begin, begin + text_.size());
    userChangedText(text_.substr(0, previous ? size_t(previous - begin) : 0));
}

bool SearchField::keyPressed(const std::string& keyName) {
    // Return and keypad Enter report a search and consume the key.
    if (keyName == KeyName::Return || keyName == KeyName::KeypadEnter) {
        auto self = sharedAs<SearchField>();
        if (auto target = delegate()) target->searchFieldSearchButtonClicked(*this);
        return true;
    }
    // Escape is handled only while the cancel button is shown, and then acts as a click on it.
    if (keyName == KeyName::Escape && showsCancelButton_) {
        cancelButtonClicked();
        return true;
    }
    if (keyName == KeyName::BackSpace) {
        deleteBackward();
        return true;
    }
    // Any other key is left unhandled.
    return false;
}

void SearchField::cancelButtonClicked() {
    auto self = sharedAs<SearchField>();
    if (auto target = delegate()) target->searchFieldCancelButtonClicked(*this);
}

void SearchField::didBecomeFirstResponder() {
    hasKeyboard_ = true;
    setNeedsDisplay();
    Keyboard::shared().show();
}

void SearchField::didResignFirstResponder() {
    hasKeyboard_ = false;
    setNeedsDisplay();
    Keyboard::shared().hide();
}

// ---- touches ----

void SearchField::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    // Focus comes only on release, and only when the touch ends inside the field.
    if (Rect(Point{0, 0}, bounds().size).contains(touches.front()->locationInView(this))) becomeFirstResponder();
}

// ---- drawing ----

void SearchField::drawRect(GraphicsContext& context, const Rect&) {
    const double width = bounds().width(), height = bounds().height();
    // The bar: the tint, lighter at the top, with a dark line along the bottom.
    context.setFillColor(tintColor_);
    context.fillRect(Rect(0, 0, width, height));
    context.save();
    context.clipToRect(Rect(0, 0, width, height)); // a gradient paints the whole clip
    context.drawLinearGradient(shade(tintColor_, 0.35), tintColor_, Point{0, 0}, Point{0, height * 0.5}, 0);
    context.restore();
    context.setFillColor(shade(tintColor_, -0.35));
    context.fillRect(Rect(0, height - 1, width, 1));

    Rect field = textFieldFrame();
    context.save();
    // A radius of half the field's height makes the ends fully round.
    addRoundedRect(context, field, field.height() / 2);
    context.setFillColor(Color::white());
    context.fillPath();
    addRoundedRect(context, field, field.height() / 2);
    context.setLineWidth(1.0);
    context.setStrokeColor(shade(tintColor_, -0.45));
    context.strokePath();
    context.restore();

    // The magnifying glass.
    const Color grey = Color::white(0.55, 1.0);
    // The lens sits 14 points in from the field's left end, slightly above centre, with the handle
    // running down and to the right.
    Point lens{field.minX() + 14, field.midY() - 1.5};
    context.setStrokeColor(grey);
    context.setLineWidth(1.6);
    context.beginPath();
    context.addArc(lens, 4.5, 0, 2 * std::numbers::pi, ArcDirection::IncreasingAngle);
    context.strokePath();
    context.setLineWidth(2.2);
    context.beginPath();
    context.moveTo({lens.x + 3.3, lens.y + 3.3});
    context.lineTo({lens.x + 7.0, lens.y + 7.0});
    context.strokePath();

    const Font font = textFont();
    // The text starts 26 points in, past the glass, and keeps 10 points clear at the right end.
    Rect textArea(field.minX() + 26, field.minY(), std::max(0.0, field.width() - 26 - 10), field.height());
    double lineHeight = font.lineHeight();
    Rect line(textArea.minX(), textArea.midY() - lineHeight / 2, textArea.width(), lineHeight);
    double caretX = textArea.minX();
    if (!text_.empty()) {
        context.setFillColor(Color::black());
        // The end of the text is where the typing happens: it stays in sight.
        Size used = context.drawText(text_, line, font, LineBreakMode::TruncateHead, TextAlignment::Left);
        // The caret follows the drawn text, but never goes past the text area's right edge.
        caretX += std::min(used.width, textArea.width());
    } else if (!placeholder_.empty()) {
        context.setFillColor(Color::white(0.6, 1.0));
        context.drawText(placeholder_, line, font, LineBreakMode::TruncateTail, TextAlignment::Left);
    }
    // The caret is drawn only while the field has the keyboard.
    if (hasKeyboard_) {
        context.setFillColor(Color{0.26, 0.42, 0.95, 1.0});
        context.fillRect(Rect(caretX + 1, line.minY(), 2, lineHeight));
    }
}

} // namespace platform
