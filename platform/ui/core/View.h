#pragma once
// View: a rectangle in a retained tree of views, drawn by the Compositor and hit by touches.
//
// Geometry follows the phone's model: a view is placed in its superview by `center`, sized by
// `bounds` (whose origin is the view's own coordinate origin), and turned or scaled by
// `transform` about its centre; `frame` is derived from those three. Points convert between
// any two views (of one window or of different windows) through the screen.
//
// Ownership: a view owns its subviews (shared_ptr, kept in back-to-front order); the
// superview and the view controller are weak. Create views with std::make_shared.
//
// Drawing: the compositor fills the background colour, calls drawRect() and then draws the
// subviews, at the presentation state of the moment (see presentationState()). Any change
// that alters what is shown marks the screen dirty (setNeedsDisplay()), so a frame is only
// drawn when something changed.
//
// Animation: each view has a Layer (layer()) that runs keyed animations over the view's
// values at drawing time. Named view animations (beginAnimations() ... commitAnimations())
// turn the property changes made in between into layer animations, and may show a
// container's change of content as a transition (flip, curl).
//
// Main thread only.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/core/Responder.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ViewController;
class Window;

// How a view follows its superview's size changes (flags; may be combined).
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

// The properties that change what the compositor shows. Property changes pass through
// View::willChange / didChange with one of these, which is where view animations will
// capture the values they animate from.
enum class ViewProperty { Geometry, Transform, Alpha, Hidden, BackgroundColor, Content, Subviews, Other };

// Pacing of named view animations (the phone's numbering).
enum class ViewAnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
// How a container's change of content is shown by a named view animation (the phone's
// numbering: 2 is the flip from the right).
enum class ViewAnimationTransition { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

class View : public Responder {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    // ---- geometry ----
    Rect frame() const;
    // Sets the centre and the bounds size (the transform is kept).
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // ---- appearance ----
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    // A hint that the view fills its bounds with opaque paint; drawing does not depend on it.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // None (the default) and a clear colour draw no background.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);

    // ---- identity and behaviour ----
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Whether Tab may give this view the keyboard focus (see Window). Off by default; a
    // focusable view takes it only while it is visible and takes touches.
    bool isKeyboardFocusable() const { return keyboardFocusable_; }
    void setKeyboardFocusable(bool focusable) { keyboardFocusable_ = focusable; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }

    // ---- the tree ----
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The window at the root of this view's tree; null when the tree has no window.
    std::shared_ptr<Window> window() const;
    // Adds `view` in front of the other subviews; a view that is already a subview of this
    // one moves to the front; one in another view leaves it first.
    void addSubview(const std::shared_ptr<View>& view);
    // Inserts at `index` in back-to-front order (clamped to the count).
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendantOf(const View* view) const;
    // This view if it has `tag`, else the first match among the subviews, depth first.
    std::shared_ptr<View> viewWithTag(int tag);

    void setViewController(std::weak_ptr<ViewController> controller) { viewController_ = std::move(controller); }
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

    // ---- coordinates ----
    // From this view's coordinates into `view`'s; a null `view` means this view's window
    // (or the root of its tree when it has no window).
    Point convertPoint(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRect(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // The transform from this view's coordinates to its superview's (or, for a root, the screen's).
    AffineTransform transformToSuperview() const;
    // The transform from this view's coordinates to the screen's.
    AffineTransform transformToScreen() const;

    // ---- touches ----
    // The deepest view at `point` (this view's coordinates) that takes touches: subviews
    // front to back, skipping hidden, fully transparent and non-interactive views.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    std::shared_ptr<Responder> nextResponder() const override;

    // ---- what the view shows, for scripts and assistive tools ----
    // The text a person reads on this view (a label's text, a button's or bar's title), or
    // empty. Controls that show text override it; ViewLookup finds views by it.
    virtual std::string accessibilityLabel() const { return {}; }

    // ---- layout ----
    // Called before drawing and hit testing after setNeedsLayout() or a size change.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return bounds_.size; }
    void sizeToFit();

    // ---- drawing ----
    // The view's own content in its bounds' coordinates, over the background colour and
    // under the subviews. The context state is saved around it.
    virtual void drawRect(GraphicsContext& context, const Rect& rect) {}
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Draws this view (background, content, subviews) into `context` with the bounds'
    // top-left corner at the context's origin, ignoring the view's own position, transform
    // and alpha: what a snapshot of the view shows.
    void renderInContext(GraphicsContext& context, double time);
    // A picture of the view at `scale` pixels per point.
    Image snapshot(double scale, double time);

    // What the compositor shows at `time`: the model values, or, while animations run, the
    // values they give for that moment (see Layer). A 3-D transform is given as the affine
    // transform that approximates its projection of the bounds.
    struct PresentationState {
        Point center;
        Rect bounds;
        AffineTransform transform;
        double alpha = 1;
        bool hidden = false;
        std::optional<Color> backgroundColor;
    };
    PresentationState presentationState(double time) const;
    // Draws this view as its superview sees it (position, transform, alpha), then its subviews.
    void renderAsSubview(GraphicsContext& context, double time);

    // ---- animation ----
    Layer& layer() const { return *layer_; }

    // Named view animations. Between beginAnimations() and commitAnimations(), changes of
    // frame, bounds, centre, transform, alpha and background colour on any view animate from
    // the value shown before to the new one. The settings apply to the innermost open block.
    using AnimationWillStartCallback = std::function<void(const std::string& animationID, const std::any& context)>;
    using AnimationDidStopCallback =
        std::function<void(const std::string& animationID, bool finished, const std::any& context)>;
    static void beginAnimations(const std::string& animationID, std::any context = {});
    static void commitAnimations();
    // Not owned. When one is given, the callbacks run only while it lives (and it is kept
    // alive during them); without one they always run.
    static void setAnimationDelegate(std::weak_ptr<void> delegate);
    // At the block's start (after its delay) and at its exact end, from the run loop.
    static void setAnimationWillStartSelector(AnimationWillStartCallback callback);
    static void setAnimationDidStopSelector(AnimationDidStopCallback callback);
    // 0.2 s unless set.
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    // Whether animations start from what is shown now (an animation already running counts)
    // rather than from the values last set.
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // Shows the change of `view`'s content (subviews added and removed, redrawn content)
    // between now and commitAnimations() as `transition`: the content is pictured now, and
    // the picture gives way to the live content over the block's duration. `cache` is
    // accepted for callers' sake; the old content is always pictured once.
    static void setAnimationTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view,
                                       bool cache);
    // Off: changes take effect at once even inside a block (the block's callbacks still run).
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

protected:
    // Tree notifications, after the change (a null argument when leaving a superview/window).
    virtual void willMoveToSuperview(const std::shared_ptr<View>& superview) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) {}
    // At once when the bounds' size changes (layoutSubviews() comes later, before drawing), for
    // views whose content is made elsewhere and takes time to follow.
    virtual void didChangeSize(Size oldSize) {}

    void willChange(ViewProperty property);
    void didChange(ViewProperty property);

private:
    friend class Layer;
    void renderContent(GraphicsContext& context, double time);
    void renderContent(GraphicsContext& context, double time, const PresentationState& state);
    void renderTransition(GraphicsContext& context, double time, const PresentationState& state,
                          const Layer::TransitionFrame& frame);
    void detachSubview(size_t index);
    void attach(const std::shared_ptr<View>& view, size_t index);
    void notifyWindowChange(bool hadWindow);
    void resizeSubviews(Size oldSize);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    const View* root() const;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    std::optional<Color> backgroundColor_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool keyboardFocusable_ = false;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool needsDisplay_ = true;

    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    std::weak_ptr<ViewController> viewController_;
    std::unique_ptr<Layer> layer_;
};

} // namespace platform
