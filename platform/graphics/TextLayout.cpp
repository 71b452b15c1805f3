/*
 * Builds every pango layout the same way, so that measured and drawn text match. configureContext
 * fixes the font options on a context, either the per-thread measuring context or a drawing one.
 * makeLayout sets the text, font, a fixed line height, the alignment and the wrapping or
 * ellipsizing mode on that context. fitLines then walks the finished layout to find how many lines
 * fit a height and the size they cover, and roundUp turns such sizes into whole points.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::text {

void configureContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Unrounded glyph positions keep text widths independent of the pixel grid, so a measurement
    // is the same at every scale.
    pango_context_set_round_glyph_positions(context, FALSE);
}

PangoContext* measuringContext() {
    // Created once per thread by the lambda on first use and never unreferenced.
    thread_local PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        configureContext(c);
        return c;
    }();
    return context;
}

GObjectPtr<PangoLayout> makeLayout(PangoContext* context, const std::string& text, const Font& font, double width,
                                   LineBreakMode mode, TextAlignment alignment, double height) {
    auto layout = adoptGObject(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font.description());
    // Pango ends the text at a NUL; the rest is shown, with a replacement mark for the NUL.
    if (text.find('\0') != std::string::npos) {
        std::string shown;
        shown.reserve(text.size() + 16);
        for (char c : text) {
            if (c == '\0') shown += "\xEF\xBF\xBD"; // U+FFFD
            else shown += c;
        }
        pango_layout_set_text(layout.get(), shown.c_str(), static_cast<int>(shown.size()));
    } else {
        pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    }
    // Every face gets the same line spacing (some substitutes are tighter than the face they
    // stand for); the leading is shared above and below, so ink stays within its line.
    PangoAttrList* attributes = pango_attr_list_new();
    // The line height is absolute, in pango units: a 17-point line height becomes 17 × PANGO_SCALE
    // (1024) = 17408.
    pango_attr_list_insert(attributes,
                           pango_attr_line_height_new_absolute(static_cast<int>(std::lround(font.lineHeight() * PANGO_SCALE))));
    // A word broken across lines is broken as it stands: no hyphen that is not in the text.
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
    switch (alignment) {
    case TextAlignment::Left: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT); break;
    case TextAlignment::Center: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT); break;
    }
    // With no width set, nothing wraps or ellipsizes, whatever the mode, and lines end only at the
    // text's own line breaks.
    if (width < 0)
        return layout;
    // Clamping to 1e6 points keeps the product within an int: 1e6 × 1024 is about 1.02e9, below
    // 2^31.
    int pangoWidth = static_cast<int>(std::min(width, 1e6) * PANGO_SCALE);
    switch (mode) {
    case LineBreakMode::WordWrap:
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout.get(), pangoWidth);
        break;
    case LineBreakMode::CharacterWrap:
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_CHAR);
        pango_layout_set_width(layout.get(), pangoWidth);
        break;
    case LineBreakMode::Clip:
        // No width: the line runs on and the drawing clips it.
        break;
    case LineBreakMode::TruncateHead:
    case LineBreakMode::TruncateTail:
    case LineBreakMode::TruncateMiddle:
        pango_layout_set_width(layout.get(), pangoWidth);
        // A height of -1 limits each paragraph to one line, so the ellipsis is applied to that
        // single line.
        pango_layout_set_height(layout.get(), -1);
        pango_layout_set_ellipsize(layout.get(), mode == LineBreakMode::TruncateHead   ? PANGO_ELLIPSIZE_START
                                                 : mode == LineBreakMode::TruncateTail ? PANGO_ELLIPSIZE_END
                                                                                       : PANGO_ELLIPSIZE_MIDDLE);
        break;
    case LineBreakMode::WordWrapTruncatingTail: {
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout.get(), pangoWidth);
        // As many whole lines as the height holds, at least one.
        int lines = height < 0 ? 1
                              : std::max(1, static_cast<int>(std::min(std::floor(height / font.lineHeight() + 1e-6), 1e6)));
        // A negative pango height is a line count, and the end ellipsis then falls on the last
        // line kept.
        pango_layout_set_height(layout.get(), -lines);
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        break;
    }
    }
    return layout;
}

Fit fitLines(PangoLayout* layout, double maxHeight) {
    Fit fit;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        // The first line is always kept; later lines stop at the first one whose bottom passes
        // maxHeight. With line bottoms 17, 34 and 51 and a maxHeight of 40, two lines are kept and
        // the height is 34.
        if (fit.lines > 0 && bottom > maxHeight + 1e-6)
            break;
        ++fit.lines;
        fit.height = bottom;
        fit.width = std::max(fit.width, static_cast<double>(logical.width) / PANGO_SCALE);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return fit;
}

double roundUp(double points) {
    // The small subtraction keeps a float-sum excess from adding a whole point: 20.0000001 gives
    // 20, while 20.1 still gives 21.
    return std::ceil(points - 1e-6);
}

} // namespace platform::text
