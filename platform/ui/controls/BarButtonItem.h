#pragma once
// BarButtonItem: one item of a toolbar or navigation bar: a system item (numbered as the phone
// numbers them: Done, flexible space, refresh, stop, action, ...), an image, or a title. The
// item is a value the bar shows through a button of its own; the item's action runs when that
// button is pressed while the item is enabled. Spaces take no touches.
//
// Actions are callbacks: an item never keeps what it acts on alive when the callback holds it
// weakly, as it should. Main thread only.

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
};

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(const Image& image, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, BarButtonItemStyle style, Action action);

    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    const Image& image() const { return image_; }
    const std::string& title() const { return title_; }
    BarButtonItemStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isFlexibleSpace() const { return systemItem_ == BarButtonSystemItem::FlexibleSpace; }
    bool isSpace() const { return isFlexibleSpace() || systemItem_ == BarButtonSystemItem::FixedSpace; }

    // What the item shows or stands for in words: its title, the system item's text ("Done")
    // or the name of its symbol ("Refresh", "Stop", "Action"); for an image, the words given
    // with setAccessibilityLabel; empty for spaces.
    std::string label() const;
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // Runs the action when the item is enabled.
    void perform() const;

private:
    BarButtonItem() = default;

    std::optional<BarButtonSystemItem> systemItem_;
    Image image_;
    std::string title_;
    std::string accessibilityLabel_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool enabled_ = true;
    Action action_;
};

} // namespace platform
