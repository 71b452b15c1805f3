#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <limits>

namespace platform {

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::white());
}

void Label::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
}

LineBreakMode Label::linesBreakMode() const {
    if (numberOfLines_ == 1) return lineBreakMode_;
    // Over several lines the text wraps; a truncating mode truncates the last line, and clipping
    // clips it: measured and drawn the same way, or the measure would keep the text to one line.
    switch (lineBreakMode_) {
    case LineBreakMode::WordWrap:
    case LineBreakMode::CharacterWrap: return lineBreakMode_;
    case LineBreakMode::Clip: return LineBreakMode::WordWrap;
    default: return LineBreakMode::WordWrapTruncatingTail;
    }
}

Size Label::textSize(const Font& font, double width) const {
    if (numberOfLines_ == 1) return font.sizeOf(text_, width, lineBreakMode_);
    double height = numberOfLines_ == 0 ? std::numeric_limits<double>::max() / 4 : font.lineHeight() * numberOfLines_;
    return font.sizeOf(text_, Size{width, height}, linesBreakMode());
}

Font Label::fontForDrawing() const {
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font_;
    double width = bounds().width();
    Font font = font_;
    // Shrink a point at a time: labels are short, and the result must not exceed the width.
    while (font.sizeOf(text_).width > width && font.pointSize() - 1 >= minimumFontSize_ && font.pointSize() > 1) {
        font = font.withSize(font.pointSize() - 1);
    }
    return font;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    double width = size.width > 0 ? size.width : std::numeric_limits<double>::max() / 4;
    if (numberOfLines_ == 1) return font_.sizeOf(text_);
    return textSize(font_, width);
}

void Label::drawRect(GraphicsContext& context, const Rect&) {
    if (text_.empty()) return;
    Font font = fontForDrawing();
    Rect area = bounds();
    Size used = textSize(font, area.width());
    double height = std::min(used.height, area.height());
    Rect textRect(area.minX(), area.minY() + (area.height() - height) / 2, area.width(), height);
    context.setFillColor(textColor_);
    context.drawText(text_, textRect, font, linesBreakMode(), alignment_);
}

} // namespace platform
