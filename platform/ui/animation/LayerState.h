#pragma once
// LayerState: the animatable values of one layer at one moment, read and written by key path.
// The layer fills one from its view's model values; animations then overwrite what they
// animate, and the result is what the compositor draws.
//
// Key paths: "position" (Point; also ".x", ".y"), "bounds" (Rect; also "bounds.origin",
// "bounds.size", "bounds.size.width", "bounds.size.height"), "opacity" (number), "transform"
// (Transform3D, applied about the layer's centre), "transform.scale" (number: x and y
// together), "transform.scale.x", "transform.scale.y", "transform.rotation" (= ".rotation.z",
// radians), "transform.rotation.x", "transform.rotation.y" (turns seen edge-on, as without
// perspective), "transform.translation" (Size), "transform.translation.x",
// "transform.translation.y", "backgroundColor" (Color).
// The transform's components are read from the current transform and written by changing
// only that component, so "transform.scale" 2 on an unturned layer gives a plain scale of 2.
//
// A value; main thread only like the layer it describes.

#include "platform/ui/animation/AnimationValue.h"

#include <optional>
#include <string_view>

namespace platform {

struct LayerState {
    Point position;
    Rect bounds;
    Transform3D transform;
    double opacity = 1;
    std::optional<Color> backgroundColor;

    // The value at `keyPath`; nothing for an unknown path.
    std::optional<AnimationValue> value(std::string_view keyPath) const;
    // Sets the value at `keyPath`; false when the path is unknown or the value of another kind.
    bool setValue(std::string_view keyPath, const AnimationValue& value);
    static bool isKnownKeyPath(std::string_view keyPath);
};

} // namespace platform
