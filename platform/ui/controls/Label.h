#pragma once
// Label: text in a font and colour, laid out in the bounds and centred vertically. One line
// by default; numberOfLines 0 allows as many as fit. A one-line label may shrink its font
// towards minimumFontSize to fit the width. Takes no touches unless enabled. Main thread only.

#include "platform/graphics/Font.h"
#include "platform/ui/core/View.h"

#include <string>

namespace platform {

class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);

    // The font a draw would use now (smaller than font() when shrunk to fit).
    Font fontForDrawing() const;
    LineBreakMode linesBreakMode() const;
    Size sizeThatFits(Size size) const override;
    std::string accessibilityLabel() const override { return text_; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    Size textSize(const Font& font, double width) const;

    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
};

} // namespace platform
