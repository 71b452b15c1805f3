// Draws the soundboard's two pictures of Tollywump, a round, friendly creature whose belly
// sits where the press area is (x 155-320, y 274-412 of the 320 x 412 picture).
//   draw-tollywump NORMAL.jpg WEIRD.png
// Built and run by make-resources.sh; needs cairo and gdk-pixbuf only.

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// The cairo surface and the pixbuf copy both use these sizes. The sky gradient and the grass reach
// exactly to kWidth and kHeight. Every other drawing coordinate in the file is absolute.
constexpr int kWidth = 320, kHeight = 412;

struct RGB {
    double r, g, b;
};

// Alpha defaults to fully opaque, so most calls pass only a colour.
void setColor(cairo_t* cr, RGB c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds a closed elliptical sub-path but draws nothing. The unit circle is traced under a translate
// and a scale. Restoring the matrix afterwards keeps the path's shape but stops the scale from
// stretching later line widths. cairo_new_sub_path keeps the arc from being joined to any current
// point by a straight line.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Fills and then strokes the same ellipse, because fill_preserve keeps the path for the stroke.
// The stroke is centred on the edge, so half of `width` lies over the fill.
void fillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, RGB c, RGB outline, double width = 4) {
    ellipse(cr, cx, cy, rx, ry);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    setColor(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Holds everything that differs between the two pictures: the colours, plus `weird`. When `weird`
// is set, the picture gets rays instead of clouds, raised arms and the swirly face.
struct Look {
    RGB skyTop, skyBottom, ground, body, bodyShade, belly, outline, cheeks;
    bool weird;
};

void background(cairo_t* cr, const Look& look) {
    // The sky runs vertically, from skyTop at y 0 to skyBottom at y kHeight.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(sky, 0, look.skyTop.r, look.skyTop.g, look.skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, look.skyBottom.r, look.skyBottom.g, look.skyBottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    if (look.weird) {
        // Rays spinning out from behind the head.
        cairo_save(cr);
        cairo_translate(cr, 190, 150);
        // Draws 16 wedges, each π/16 wide and one every π/8, so rays and gaps alternate evenly. A
        // radius of 600 passes every corner; the farthest corner, (0, 412), is about 324 from the
        // centre (190, 150). All the wedges share one path that is filled once, so they get one
        // even 25% white.
        for (int i = 0; i < 16; ++i) {
            cairo_move_to(cr, 0, 0);
            cairo_arc(cr, 0, 0, 600, i * M_PI / 8, i * M_PI / 8 + M_PI / 16);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
        cairo_restore(cr);
    } else {
        // Two soft clouds.
        for (auto [x, y] : {std::pair{60.0, 60.0}, std::pair{250.0, 40.0}}) {
            // The three overlapping ellipses of a cloud are filled as one path. The overlaps are
            // therefore not painted twice, and the cloud keeps a single even 85% white.
            cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
            ellipse(cr, x, y, 34, 14);
            ellipse(cr, x - 18, y + 4, 20, 12);
            ellipse(cr, x + 20, y + 5, 22, 11);
            cairo_fill(cr);
        }
    }
    // Grass.
    setColor(cr, look.ground);
    // The grass edge runs from y 360 at the left to y 335 at the right. It is drawn after the sky
    // and rays, so it covers their bottom.
    cairo_move_to(cr, 0, 360);
    cairo_curve_to(cr, 80, 340, 240, 350, kWidth, 335);
    cairo_line_to(cr, kWidth, kHeight);
    cairo_line_to(cr, 0, kHeight);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Paints back to front. The feet and arms go first, so the body hides where they join it; the ears
// and belly go on top of the body.
void body(cairo_t* cr, const Look& look) {
    // Feet.
    fillEllipse(cr, 150, 392, 42, 18, look.bodyShade, look.outline);
    fillEllipse(cr, 262, 396, 42, 18, look.bodyShade, look.outline);
    // Arms, waving on the weird side.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side : {-1, 1}) {
        double shoulderX = side < 0 ? 92 : 306, shoulderY = 250;
        // Hands hang at y 300 in the normal picture and rise to y 150 in the weird one.
        double handX = side < 0 ? 40 : (look.weird ? 318 : 316);
        double handY = look.weird ? 150 : 300;
        cairo_move_to(cr, shoulderX, shoulderY);
        cairo_curve_to(cr, shoulderX + side * 30, shoulderY - 10, handX - side * 10, handY + 20, handX, handY);
        setColor(cr, look.outline);
        cairo_set_line_width(cr, 26);
        // Each arm is stroked twice along one path: 26 wide in the outline colour, then 18 wide in
        // body shade. This leaves a 4-pixel outline on each side, since (26 − 18) / 2 = 4.
        cairo_stroke_preserve(cr);
        setColor(cr, look.bodyShade);
        cairo_set_line_width(cr, 18);
        cairo_stroke(cr);
    }
    // The round body, lit from the top left.
    ellipse(cr, 200, 255, 118, 140);
    // The body spans x 82-318 and y 115-395. The radial gradient runs from a small circle at (160,
    // 190), above and left of the centre, out to radius 160 around the centre. The light therefore
    // falls on the top left and the rim darkens.
    cairo_pattern_t* fur = cairo_pattern_create_radial(160, 190, 20, 200, 255, 160);
    cairo_pattern_add_color_stop_rgb(fur, 0, look.body.r, look.body.g, look.body.b);
    cairo_pattern_add_color_stop_rgb(fur, 1, look.bodyShade.r, look.bodyShade.g, look.bodyShade.b);
    cairo_set_source(cr, fur);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fur);
    setColor(cr, look.outline);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Ears.
    for (double x : {130.0, 268.0}) {
        cairo_move_to(cr, x - 26, 140);
        // Ear tips lean outwards: the left tip is at (116, 88) and the right at (282, 88). Both
        // sit above the body's top at y 115, so each ear overlaps the head's edge.
        cairo_line_to(cr, x + (x < 200 ? -14 : 14), 88);
        cairo_line_to(cr, x + 26, 132);
        cairo_close_path(cr);
        setColor(cr, look.bodyShade);
        cairo_fill_preserve(cr);
        setColor(cr, look.outline);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    // The belly: the part one presses.
    fillEllipse(cr, 238, 334, 74, 58, look.belly, look.outline, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    ellipse(cr, 214, 312, 24, 12);
    cairo_fill(cr);
    // Belly button.
    setColor(cr, look.outline, 0.6);
    // The path is empty after the previous fill, so this arc starts without a joining line.
    cairo_arc(cr, 242, 344, 5, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Builds an open polyline outward from the centre; the caller strokes it. Over about 200 steps of
// t, the radius grows linearly from 0 to `radius` while the angle makes `turns` full turns. A
// negative `turns` winds the other way.
void spiral(cairo_t* cr, double cx, double cy, double radius, double turns) {
    cairo_move_to(cr, cx, cy);
    for (double t = 0; t <= 1.0; t += 0.005) {
        double angle = t * turns * 2 * M_PI, r = t * radius;
        cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
}

void face(cairo_t* cr, const Look& look) {
    const RGB white{1, 1, 1}, ink{0.1, 0.08, 0.12};
    if (!look.weird) {
        for (double x : {160.0, 236.0}) {
            fillEllipse(cr, x, 178, 26, 30, white, look.outline, 3);
            // Each pupil sits 6 right of and 6 below its eye's centre, and the highlight sits at
            // (x + 10, 178). This makes both eyes look the same way.
            fillEllipse(cr, x + 6, 184, 12, 14, ink, ink, 1);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_arc(cr, x + 10, 178, 4, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // Cheeks and a wide smile.
        for (double x : {128.0, 270.0}) {
            setColor(cr, look.cheeks, 0.6);
            ellipse(cr, x, 222, 16, 10);
            cairo_fill(cr);
        }
        cairo_move_to(cr, 160, 226);
        // The control points lie 36 below the end points at y 226, so the curve dips and reads as
        // a smile.
        cairo_curve_to(cr, 180, 262, 220, 262, 240, 226);
        setColor(cr, ink);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    // Swirly eyes of different sizes.
    fillEllipse(cr, 156, 176, 32, 32, white, look.outline, 3);
    fillEllipse(cr, 240, 182, 24, 24, white, look.outline, 3);
    setColor(cr, ink);
    cairo_set_line_width(cr, 3);
    // The spiral radii of 28 and 20 stay 4 inside the eye whites of 32 and 24. The turn counts
    // have opposite signs, so the eyes swirl in opposite directions. Each spiral starts with its
    // own move_to and is stroked before the next one begins.
    spiral(cr, 156, 176, 28, 3.5);
    cairo_stroke(cr);
    spiral(cr, 240, 182, 20, -3);
    cairo_stroke(cr);
    // Eyebrows all askew.
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 126, 134);
    cairo_line_to(cr, 180, 148);
    cairo_move_to(cr, 222, 146);
    cairo_line_to(cr, 262, 126);
    cairo_stroke(cr);
    // Mouth wide open, tongue out.
    ellipse(cr, 198, 236, 40, 22);
    setColor(cr, ink);
    cairo_fill(cr);
    // Draws the tongue: a curve from (178, 240) that dips to about y 290 and returns to (222,
    // 240). It is closed, filled pink and then outlined. The line down its middle is added
    // afterwards.
    cairo_move_to(cr, 178, 240);
    cairo_curve_to(cr, 176, 290, 226, 292, 222, 240);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.95, 0.35, 0.5);
    cairo_fill_preserve(cr);
    setColor(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, 200, 250);
    cairo_line_to(cr, 200, 272);
    cairo_stroke(cr);
    // Stars circling the head.
    for (auto [x, y] : {std::pair{70.0, 100.0}, std::pair{300.0, 90.0}, std::pair{200.0, 60.0}}) {
        // Draws a five-pointed star. The move_to is the top point at radius 12. Nine more points
        // follow, one every π/5: odd ones at the inner radius 5, even ones at the outer radius 12.
        // That makes ten points before the path closes.
        cairo_move_to(cr, x, y - 12);
        for (int i = 1; i < 10; ++i) {
            double angle = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 5 : 12;
            cairo_line_to(cr, x + r * std::cos(angle), y + r * std::sin(angle));
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 0.9, 0.2);
        cairo_fill(cr);
    }
}

cairo_surface_t* draw(const Look& look) {
    // RGB24 has no alpha channel, and the sky's cairo_paint covers every pixel. The surface is
    // flushed after its context is destroyed, so its raw data can be read directly.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    background(cr, look);
    body(cr, look);
    face(cr, look);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool writeJpeg(cairo_surface_t* surface, const char* path) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
    // Cairo's RGB24 stores each pixel as a native-endian 32-bit word: red in bits 16-23, green in
    // 8-15, blue in 0-7, and the top byte unused. Reading whole words and shifting therefore works
    // on either byte order. Each buffer is indexed by its own stride because either may be padded.
    const unsigned char* source = cairo_image_surface_get_data(surface);
    int sourceStride = cairo_image_surface_get_stride(surface);
    guchar* target = gdk_pixbuf_get_pixels(pixbuf);
    int targetStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t pixel = reinterpret_cast<const uint32_t*>(source + y * sourceStride)[x];
            guchar* out = target + y * targetStride + x * 3;
            out[0] = (pixel >> 16) & 0xff;
            out[1] = (pixel >> 8) & 0xff;
            out[2] = pixel & 0xff;
        }
    GError* error = nullptr;
    // The option list is terminated by nullptr. On failure, `error` is set, and its message is
    // printed before the function returns false.
    bool saved = gdk_pixbuf_save(pixbuf, path, "jpeg", &error, "quality", "90", nullptr);
    if (!saved) {
        fprintf(stderr, "draw-tollywump: %s: %s\n", path, error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: draw-tollywump NORMAL.jpg WEIRD.png\n");
        return 2;
    }
    // Look's fields, in order: sky top, sky bottom, ground, body, body shade, belly, outline,
    // cheeks, weird.
    Look normal{{0.62, 0.82, 0.98}, {0.9, 0.96, 1.0}, {0.45, 0.74, 0.35}, {0.62, 0.56, 0.92},
                {0.42, 0.36, 0.75}, {1.0, 0.93, 0.78}, {0.2, 0.15, 0.35}, {1.0, 0.55, 0.6}, false};
    Look weird{{0.98, 0.45, 0.75}, {1.0, 0.8, 0.4}, {0.3, 0.2, 0.55}, {0.65, 0.95, 0.35},
               {0.3, 0.7, 0.2}, {1.0, 0.75, 0.95}, {0.15, 0.25, 0.1}, {1.0, 0.4, 0.4}, true};

    cairo_surface_t* normalPicture = draw(normal);
    cairo_surface_t* weirdPicture = draw(weird);
    // Both pictures are drawn before either is written. Because of &&, the PNG is not written if
    // the JPEG fails. Both surfaces are freed either way, and a failed write gives exit status 1.
    bool ok = writeJpeg(normalPicture, argv[1]) &&
              cairo_surface_write_to_png(weirdPicture, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(normalPicture);
    cairo_surface_destroy(weirdPicture);
    return ok ? 0 : 1;
}
