#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>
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
    const double width = bounds().width();
    const double start = font_.pointSize();
    auto fits = [&](double size) { return font_.withSize(size).sizeOf(text_).width <= width; };
    if (fits(start)) return font_;
    // The largest whole number of points below the font's own that fits, but not below the
    // minimum nor down to 1 point. Found by halving rather than a point at a time: a font of a
    // thousand points would otherwise be laid out a thousand times on every frame.
    const int steps = static_cast<int>(std::max(0.0, std::min(std::floor(start - minimumFontSize_), std::ceil(start) - 1)));
    int shrink = steps;
    for (int low = 1, high = steps; low <= high;) {
        const int middle = low + (high - low) / 2;
        if (fits(start - middle)) {
            shrink = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return shrink == 0 ? font_ : font_.withSize(start - shrink);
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
