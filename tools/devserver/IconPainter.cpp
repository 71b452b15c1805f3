/*
 * Paints every built-in picture with cairo and returns each as PNG bytes in a std::string. paint()
 * creates an ARGB32 image surface, hands a fresh context to a drawing callback, then streams the
 * encoded surface into a string through appendToString. actionTile() wraps paint() with the
 * rounded coloured square and white pen that the action glyphs share, and the public painters pass
 * their own drawing lambdas to one or the other. paintAll() calls each public painter once and
 * keys each result by the path it is served under; no state is kept between calls.
 */
#include "tools/devserver/IconPainter.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>

namespace devserver {

namespace {

// Deleters for unique_ptr, so the surface and the context are destroyed on every way out of
// paint().
struct SurfaceDeleter { void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); } };
struct ContextDeleter { void operator()(cairo_t* c) const { cairo_destroy(c); } };
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Cairo's PNG stream callback: `closure` is the std::string handed to
// cairo_surface_write_to_png_stream, each chunk of encoded bytes is appended to it, and it always
// reports success.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A new image surface starts fully transparent, so whatever `draw` leaves unpainted stays
// transparent in the PNG. The context lives only in the inner block, so it is released before the
// surface is encoded.
std::string paint(int width, int height, const std::function<void(cairo_t*)>& draw)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        ContextPtr cr(cairo_create(surface.get()));
        draw(cr.get());
    }
    std::string png;
    cairo_surface_write_to_png_stream(surface.get(), appendToString, &png);
    return png;
}

// Traces a rectangle with corners of radius r as four quarter arcs, clockwise from the top right;
// cairo_arc joins each arc to the one before with a straight edge and close_path adds the last
// edge. The new sub-path keeps the first arc from being joined to any point the path already had.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A white glyph on a rounded square of the given colour: the shape every action icon shares.
std::string actionTile(double r, double g, double b, const std::function<void(cairo_t*)>& glyph)
{
    const int s = IconPainter::actionIconSize;
    return paint(s, s, [&](cairo_t* cr) {
        // The square is inset by half a pixel so the 1-pixel outline lies on pixel centres: with s
        // = 20 it runs from 0.5 to 19.5.
        roundedRect(cr, 0.5, 0.5, s - 1, s - 1, 4);
        cairo_set_source_rgb(cr, r, g, b);
        // fill_preserve keeps the path, so the same square is then stroked as a translucent white
        // border.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Every glyph starts with this white pen, 1.6 wide with round caps and joins.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        glyph(cr);
    });
}

// Centres the ink box of `letter` on (cx, cy) rather than its baseline origin: x_bearing and
// y_bearing are the offsets from the origin to the ink's top-left corner (y_bearing is negative
// for ink above the baseline), so subtracting them and half the extents puts the middle of the ink
// at the point.
void drawLetter(cairo_t* cr, const char* letter, double size, double cx, double cy)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter, &extents);
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, letter);
}

} // namespace

// Built once on first use; paintAll() serves one icon per name under /static/iphone/img/.
const std::vector<std::string>& IconPainter::actionIconNames()
{
    static const std::vector<std::string> names = {"url", "app", "itunes", "canvas", "call", "contact", "search", "system"};
    return names;
}

// browserIcon() reads these names: the prefix "back" picks the direction and "_disable" the grey
// fill.
const std::vector<std::string>& IconPainter::browserIconNames()
{
    static const std::vector<std::string> names = {"back", "back_disable", "forward", "forward_disable"};
    return names;
}

// Each known name picks a tile colour and a glyph; a name not matched below falls through to the
// "system" picture.
std::string IconPainter::actionIcon(const std::string& name)
{
    if (name == "url") // a globe
        return actionTile(0.16, 0.47, 0.85, [](cairo_t* cr) {
            cairo_arc(cr, 10, 10, 6, 0, 2 * M_PI);
            cairo_move_to(cr, 4, 10);
            cairo_line_to(cr, 16, 10);
            cairo_stroke(cr);
            // The ellipse is the circle scaled to 0.45 of its width about the centre; it is
            // stroked after restore, so the pen works in unscaled space and stays round and 1.6
            // wide.
            cairo_save(cr);
            cairo_translate(cr, 10, 10);
            cairo_scale(cr, 0.45, 1);
            cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
        });
    if (name == "app" || name == "itunes") // a shopping bag
        return actionTile(name == "app" ? 0.2 : 0.55, 0.6, name == "app" ? 0.3 : 0.85, [](cairo_t* cr) {
            cairo_rectangle(cr, 5, 8, 10, 8);
            cairo_fill(cr);
            // Angles from π to 2π run over the top of the circle because cairo's y axis points
            // down, which makes the bag's handle.
            cairo_arc(cr, 10, 8, 3, M_PI, 2 * M_PI);
            cairo_stroke(cr);
        });
    if (name == "canvas") // a framed picture
        return actionTile(0.85, 0.45, 0.1, [](cairo_t* cr) {
            cairo_rectangle(cr, 4.5, 5.5, 11, 9);
            cairo_stroke(cr);
            cairo_move_to(cr, 6, 13);
            cairo_line_to(cr, 9, 9);
            cairo_line_to(cr, 11, 11);
            cairo_line_to(cr, 14, 8);
            cairo_stroke(cr);
        });
    if (name == "call") // a handset
        return actionTile(0.15, 0.65, 0.25, [](cairo_t* cr) {
            // A thick arc on the left for the handset, then a thin arc on the right; each is
            // stroked on its own so no line joins them, and the width goes back to 1.6 for the
            // second.
            cairo_set_line_width(cr, 3);
            cairo_arc(cr, 10, 10, 5, M_PI * 0.6, M_PI * 1.4);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 1.6);
            cairo_arc(cr, 10, 10, 7, -0.5, 0.5);
            cairo_stroke(cr);
        });
    if (name == "contact") // a person
        return actionTile(0.45, 0.35, 0.75, [](cairo_t* cr) {
            cairo_arc(cr, 10, 7, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            // Filling the upper half-circle closes it along its diameter at y = 17, giving the
            // shoulders a flat base.
            cairo_arc(cr, 10, 17, 6, M_PI, 2 * M_PI);
            cairo_fill(cr);
        });
    if (name == "search") // a magnifier
        return actionTile(0.3, 0.3, 0.35, [](cairo_t* cr) {
            cairo_arc(cr, 8.5, 8.5, 4, 0, 2 * M_PI);
            cairo_stroke(cr);
            // The handle is drawn wider than the ring and runs outward from the ring's lower
            // right.
            cairo_set_line_width(cr, 2.4);
            cairo_move_to(cr, 11.5, 11.5);
            cairo_line_to(cr, 15.5, 15.5);
            cairo_stroke(cr);
        });
    // "system" and anything else: an arrow leaving a box
    return actionTile(0.45, 0.45, 0.5, [](cairo_t* cr) {
        // The box is one open stroke from (11, 5) round three sides to (15, 9), leaving its
        // top-right corner open; the second stroke draws the arrow's shaft and head into that
        // corner.
        cairo_move_to(cr, 11, 5);
        cairo_line_to(cr, 5, 5);
        cairo_line_to(cr, 5, 15);
        cairo_line_to(cr, 15, 15);
        cairo_line_to(cr, 15, 9);
        cairo_stroke(cr);
        cairo_move_to(cr, 9, 11);
        cairo_line_to(cr, 15, 5);
        cairo_move_to(cr, 11, 5);
        cairo_line_to(cr, 15, 5);
        cairo_line_to(cr, 15, 9);
        cairo_stroke(cr);
    });
}

std::string IconPainter::browserIcon(const std::string& name)
{
    const int s = browserIconSize;
    // rfind from position 0 can only match at the start, so this is a prefix test: "back_disable"
    // is back, "forward" is not.
    const bool back = name.rfind("back", 0) == 0;
    const bool disabled = name.find("_disable") != std::string::npos;
    return paint(s, s, [&](cairo_t* cr) {
        // A solid triangle pointing the way it goes; greyed out when disabled.
        double tip = back ? 5 : s - 5, base = back ? s - 7 : 7;
        // With s = 24, back puts the tip at x = 5 and the base at x = 17, forward the tip at 19
        // and the base at 7; the triangle spans y = 5 to 19 with its tip at y = 12.
        cairo_move_to(cr, tip, s / 2.0);
        cairo_line_to(cr, base, 5);
        cairo_line_to(cr, base, s - 5);
        cairo_close_path(cr);
        if (disabled)
            cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 0.5);
        else
            cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });
}

std::string IconPainter::adIcon()
{
    const int s = adIconSize;
    return paint(s, s, [&](cairo_t* cr) {
        // A loudspeaker on orange: the soundboard's own advert.
        cairo_set_source_rgb(cr, 0.98, 0.55, 0.1);
        // cairo_paint covers the whole surface, so unlike the rounded action tiles this icon has
        // no transparent corners.
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 8, 15);
        cairo_line_to(cr, 14, 15);
        cairo_line_to(cr, 21, 8);
        cairo_line_to(cr, 21, 30);
        cairo_line_to(cr, 14, 23);
        cairo_line_to(cr, 8, 23);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        // Two arcs centred at (22, 19) with radii 6 and 10 form the sound; each is stroked
        // separately so they are not joined.
        for (double radius : {6.0, 10.0}) {
            cairo_arc(cr, 22, 19, radius, -0.7, 0.7);
            cairo_stroke(cr);
        }
    });
}

std::string IconPainter::searchIcon()
{
    // Uses the ad icon's 38-pixel size: a ring centred at (16, 16) with a round-capped handle out
    // to (30, 30).
    const int s = adIconSize;
    return paint(s, s, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.1, 0.55, 0.75);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 16, 16, 8, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 22, 22);
        cairo_line_to(cr, 30, 30);
        cairo_stroke(cr);
    });
}

std::string IconPainter::banner()
{
    return paint(bannerWidth, bannerHeight, [](cairo_t* cr) {
        // The gradient runs left to right across the full width; cairo_set_source takes its own
        // reference, so the pattern can be destroyed right after the paint.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, bannerWidth, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.55, 0.1, 0.6);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.95, 0.35, 0.2);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // The text is centred on (140, 24), a little left of the banner's middle at x = 160.
        drawLetter(cr, "TOLLYWUMP PRO", 20, 140, 24);
        // Stripes so a cropped or scaled banner is easy to spot in a screenshot.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        // x = 0, 8, 16, 24 and 32: five 4-pixel stripes over the left 40 pixels, each the full
        // height.
        for (int x = 0; x < 40; x += 8) {
            cairo_rectangle(cr, x, 0, 4, bannerHeight);
            cairo_fill(cr);
        }
    });
}

std::string IconPainter::contactLogo()
{
    const int s = contactLogoSize;
    // Two letters of size 30 centred on the 64-pixel square's middle, (32, 32).
    return paint(s, s, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.8, 0.15, 0.15);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0.85, 0.3);
        drawLetter(cr, "TP", 30, s / 2.0, s / 2.0);
    });
}

// Sixteen entries: eight action icons, four browser icons and four single pictures, keyed by the
// decoded paths StaticContent looks up before it tries any file.
std::map<std::string, std::string> IconPainter::paintAll()
{
    std::map<std::string, std::string> images;
    for (const auto& name : actionIconNames())
        images["/static/iphone/img/" + name + ".png"] = actionIcon(name);
    for (const auto& name : browserIconNames())
        images["/static/iphone/browser/" + name + ".png"] = browserIcon(name);
    images["/static/iphone/img/ad_icon.png"] = adIcon();
    images["/static/iphone/img/search_icon.png"] = searchIcon();
    images["/static/iphone/img/banner.png"] = banner();
    images["/static/iphone/img/contact_logo.png"] = contactLogo();
    return images;
}

} // namespace devserver
