/*
 * Turns a PostScript-style font name into a pango font description and measures text with it.
 * parseName splits off a style after the last dash into a weight and slant, and
 * familyFromPostScript spaces out run-together words. The constructor stores the result with an
 * absolute size in a description that every copy shares. Metrics build a layout on TextLayout's
 * shared measuring context and read its extents, so they match what GraphicsContext draws with the
 * same layout code. installed() tells a real face from fontconfig's substitute by comparing its
 * resolved family with the family an unknown name resolves to.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Starts as normal weight and upright; parseName changes only what the style part names.
struct ParsedName {
    std::string family;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
};

bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// "TimesNewRomanPSMT" -> "Times New Roman", "MarkerFelt" -> "Marker Felt": PostScript names
// run words together; fontconfig knows the spaced family names.
std::string familyFromPostScript(std::string name) {
    // Only the first matching suffix is removed, and only after a lowercase letter. "PSMT" is
    // tried before "MT" so that "TimesNewRomanPSMT" loses both parts: tried first, "MT" would not
    // match, because it follows an uppercase 'S'.
    for (const char* suffix : {"PSMT", "MT", "PS"}) {
        std::string s = suffix;
        if (name.size() > s.size() && name.ends_with(s) && std::islower(static_cast<unsigned char>(name[name.size() - s.size() - 1]))) {
            name.erase(name.size() - s.size());
            break;
        }
    }
    // A name that already has a space is taken as a family name as written.
    if (name.find(' ') != std::string::npos)
        return name;
    std::string spaced;
    // A space goes before each capital that follows a lowercase letter, so "HelveticaNeue" becomes
    // "Helvetica Neue", while a run of capitals stays together.
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
            std::islower(static_cast<unsigned char>(name[i - 1])))
            spaced += ' ';
        spaced += name[i];
    }
    return spaced;
}

ParsedName parseName(const std::string& name) {
    ParsedName parsed;
    std::string family = name;
    // The last dash splits the name. A dash at position 0 is not a split, so "-Bold" stays whole
    // as the family.
    size_t dash = name.rfind('-');
    if (dash != std::string::npos && dash > 0) {
        std::string style = name.substr(dash + 1);
        bool known = false;
        // "Black" or "Heavy" gives heavy even beside "Bold", and any word containing "Bold", such
        // as "SemiBold", gives bold. "Medium" and "Light" count only when no bold word is present.
        // The slant is checked separately, so "BoldItalic" gives both.
        if (contains(style, "Bold") || contains(style, "Black") || contains(style, "Heavy")) {
            parsed.weight = contains(style, "Black") || contains(style, "Heavy") ? PANGO_WEIGHT_HEAVY : PANGO_WEIGHT_BOLD;
            known = true;
        } else if (contains(style, "Medium")) {
            parsed.weight = PANGO_WEIGHT_MEDIUM;
            known = true;
        } else if (contains(style, "Light")) {
            parsed.weight = PANGO_WEIGHT_LIGHT;
            known = true;
        }
        if (contains(style, "Italic")) {
            parsed.style = PANGO_STYLE_ITALIC;
            known = true;
        } else if (contains(style, "Oblique")) {
            parsed.style = PANGO_STYLE_OBLIQUE;
            known = true;
        }
        // The part after the dash is cut off only when it named a style or is "Roman" or
        // "Regular". Otherwise the dash belongs to the family, as in "Foo-Sans".
        if (known || style == "Roman" || style == "Regular")
            family = name.substr(0, dash);
    }
    parsed.family = familyFromPostScript(family);
    // Only an empty name gives an empty family here, and it becomes Helvetica.
    if (parsed.family.empty())
        parsed.family = "Helvetica";
    return parsed;
}

} // namespace

// The stored name is the one asked for, with an empty name replaced by "Helvetica", so withSize()
// rebuilds the same face.
Font::Font(const std::string& name, double pointSize)
    : name_(name.empty() ? "Helvetica" : name), pointSize_(pointSize > 0 ? pointSize : systemFontSize) {
    ParsedName parsed = parseName(name_);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, parsed.family.c_str());
    pango_font_description_set_weight(description, parsed.weight);
    pango_font_description_set_style(description, parsed.style);
    // Absolute: one point of ours is one device unit, whatever pango's resolution.
    pango_font_description_set_absolute_size(description, pointSize_ * PANGO_SCALE);
    // pango_font_description_free is the deleter, so copies of a Font share one description, which
    // is freed with the last copy.
    description_.reset(description, pango_font_description_free);
}

std::optional<Font> Font::installed(const std::string& name, double pointSize) {
    // An empty name gives nothing, rather than the Helvetica the constructor would substitute.
    if (name.empty()) return std::nullopt;
    Font font(name, pointSize);
    std::string family = font.resolvedFamily();
    if (family.empty()) return std::nullopt;
    // What fontconfig gives for a family nobody has: a name resolving to the same face is
    // not installed, unless that face is the one asked for.
    static const std::string fallback = Font("Tollywump No Such Face", 12).resolvedFamily();
    // The comparison ignores case. If "Foo" resolves to the same family as the unknown name, it is
    // refused; asking for that fallback family by its own name, in any case, is accepted.
    std::string asked = parseName(name).family;
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    if (family == fallback && lower(family) != lower(asked)) return std::nullopt;
    return font;
}

Font Font::systemFont(double pointSize) {
    return Font("Helvetica", pointSize);
}

Font Font::boldSystemFont(double pointSize) {
    return Font("Helvetica-Bold", pointSize);
}

std::string Font::resolvedFamily() const {
    // Loading a concrete font shows which face fontconfig chose. If pango loads nothing, the
    // result is an empty string, which installed() treats as not installed.
    auto font = adoptGObject(pango_context_load_font(text::measuringContext(), description_.get()));
    if (!font)
        return {};
    // pango_font_describe returns a new description, freed once the family has been copied out.
    PangoFontDescription* resolved = pango_font_describe(font.get());
    std::string family = pango_font_description_get_family(resolved) ? pango_font_description_get_family(resolved) : "";
    pango_font_description_free(resolved);
    return family;
}

bool Font::isBold() const {
    // Semibold and heavier count as bold, so Medium does not and Heavy does.
    return pango_font_description_get_weight(description_.get()) >= PANGO_WEIGHT_SEMIBOLD;
}

double Font::lineHeight() const {
    // For example, 13 points × 1.2 gives 15.6.
    return pointSize_ * lineSpacing;
}

double Font::ascender() const {
    // The baseline of a one-space line is the distance from the line's top to its baseline.
    // descender() takes what lineHeight leaves below it, so the two always sum to lineHeight.
    auto layout = text::makeLayout(text::measuringContext(), " ", *this, -1, LineBreakMode::WordWrap, TextAlignment::Left);
    return static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
}

double Font::descender() const {
    return lineHeight() - ascender();
}

Size Font::sizeOf(const std::string& text) const {
    // Empty text measures as zero, not as one empty line.
    if (text.empty())
        return {};
    auto layout = text::makeLayout(text::measuringContext(), text, *this, -1, LineBreakMode::WordWrap, TextAlignment::Left);
    PangoRectangle logical;
    // Logical extents include line spacing, not only ink. Pango units are divided by PANGO_SCALE,
    // then rounded up.
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {text::roundUp(static_cast<double>(logical.width) / PANGO_SCALE),
            text::roundUp(static_cast<double>(logical.height) / PANGO_SCALE)};
}

Size Font::sizeOf(const std::string& text, Size constraint, LineBreakMode mode) const {
    if (text.empty())
        return {};
    // A negative width counts as zero. The min below keeps the reported width within the
    // constraint even when a laid-out line is wider.
    double width = std::max(0.0, constraint.width);
    auto layout =
        text::makeLayout(text::measuringContext(), text, *this, width, mode, TextAlignment::Left, constraint.height);
    text::Fit fit = text::fitLines(layout.get(), constraint.height);
    return {text::roundUp(std::min(fit.width, width)), text::roundUp(fit.height)};
}

Size Font::sizeOf(const std::string& text, double width, LineBreakMode mode) const {
    if (text.empty())
        return {};
    // Wrapping modes become one-line modes so the text stays on one line. For example, WordWrap in
    // a width of 50 measures one clipped line, not several wrapped ones.
    if (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap)
        mode = LineBreakMode::Clip;
    else if (mode == LineBreakMode::WordWrapTruncatingTail)
        mode = LineBreakMode::TruncateTail;
    width = std::max(0.0, width);
    auto layout = text::makeLayout(text::measuringContext(), text, *this, width, mode, TextAlignment::Left);
    // The height passed here is 0.
    text::Fit fit = text::fitLines(layout.get(), 0);
    return {text::roundUp(std::min(fit.width, width)), text::roundUp(fit.height)};
}

} // namespace platform
