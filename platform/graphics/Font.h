#pragma once
// Font: a typeface at a size in points, laid out with pango over fontconfig. Names are the
// phone's PostScript-style font names: a family, optionally with a style after a dash
// ("Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Arial-BoldMT", "Georgia"). Fontconfig
// resolves the family to an installed face; "Helvetica" becomes a metric-compatible one
// (Nimbus Sans or Liberation Sans), an unknown family the default sans-serif.
//
// Measuring does not need a display: it lays text out with the same settings as drawing
// (unhinted metrics, one point per device unit), so a measured size is what a draw covers.
// Sizes are rounded up to whole points. Text is UTF-8. Main thread only (pango's font map is
// per thread); a Font value may be copied freely.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

// How text that does not fit the width is broken.
enum class LineBreakMode {
    WordWrap,       // at word boundaries; a word longer than the width breaks between letters
    CharacterWrap,  // between any letters
    Clip,           // one line, cut at the edge
    TruncateHead,   // one line, "…" at the start
    TruncateTail,   // one line, "…" at the end
    TruncateMiddle, // one line, "…" in the middle
    WordWrapTruncatingTail, // as WordWrap, with "…" ending the last line that fits the height
};

enum class TextAlignment { Left, Center, Right };

class Font {
public:
    // `name` as above; a size of zero or less becomes the system font size.
    Font(const std::string& name, double pointSize);
    // The font of that name when an installed face has its family (or one fontconfig gives
    // in its place, as for "Helvetica"); nothing when the name would fall back to the
    // default face.
    static std::optional<Font> installed(const std::string& name, double pointSize);
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);
    static constexpr double systemFontSize = 14.0;

    const std::string& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    // The family fontconfig picked for this font, e.g. "Nimbus Sans".
    std::string resolvedFamily() const;
    bool isBold() const;
    // The same face at another size.
    Font withSize(double pointSize) const { return Font(name_, pointSize); }

    // Distance between the baselines of two lines: the same for every face, lineSpacing
    // times the size, as the phone spaces its Helvetica (13 points: 16 to a line when
    // rounded up). Ascender and descender split it around the baseline.
    double lineHeight() const;
    static constexpr double lineSpacing = 1.2;
    double ascender() const;
    double descender() const;

    // The size of `text` on one line, never wrapped (line breaks in the text still count).
    Size sizeOf(const std::string& text) const;
    // The size of `text` laid out in `constraint`'s width and broken by `mode`; the height
    // counts only the lines that fit entirely in `constraint`'s height, but at least one.
    // The width is that of the widest line kept.
    Size sizeOf(const std::string& text, Size constraint, LineBreakMode mode = LineBreakMode::WordWrap) const;
    // The size of `text` on one line no wider than `width`, cut or truncated by `mode`.
    Size sizeOf(const std::string& text, double width, LineBreakMode mode) const;

    // The pango description; for the drawing code in this layer.
    const PangoFontDescription* description() const { return description_.get(); }

private:
    std::string name_;
    double pointSize_;
    std::shared_ptr<PangoFontDescription> description_;
};

} // namespace platform
