/*
 * Makes bar items through three factories, each setting one kind of content (system item, image or
 * title) plus a style and an action, and turns an item into words for its button and
 * accessibility. perform is the one place that runs the action, and only for an enabled item.
 */
#include "platform/ui/controls/BarButtonItem.h"

namespace platform {

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
    std::shared_ptr<BarButtonItem> made(new BarButtonItem());
    made->systemItem_ = item;
    // Only the Done system item gets the Done style, which its button draws blue; every other
    // system item is Plain.
    made->style_ = item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain;
    made->action_ = std::move(action);
    return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const Image& image, BarButtonItemStyle style, Action action) {
    std::shared_ptr<BarButtonItem> made(new BarButtonItem());
    made->image_ = image;
    made->style_ = style;
    made->action_ = std::move(action);
    return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, BarButtonItemStyle style,
                                                        Action action) {
    std::shared_ptr<BarButtonItem> made(new BarButtonItem());
    made->title_ = title;
    made->style_ = style;
    made->action_ = std::move(action);
    return made;
}

std::string BarButtonItem::label() const {
    // A non-system item uses its title, or the accessibility label when the title is empty, as for
    // image items.
    if (!systemItem_) return title_.empty() ? accessibilityLabel_ : title_;
    switch (*systemItem_) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "Add";
    case BarButtonSystemItem::Compose: return "Compose";
    case BarButtonSystemItem::Reply: return "Reply";
    case BarButtonSystemItem::Action: return "Action";
    case BarButtonSystemItem::Organize: return "Organize";
    case BarButtonSystemItem::Bookmarks: return "Bookmarks";
    case BarButtonSystemItem::Search: return "Search";
    case BarButtonSystemItem::Refresh: return "Refresh";
    case BarButtonSystemItem::Stop: return "Stop";
    case BarButtonSystemItem::FlexibleSpace:
    // Spaces have no words.
    case BarButtonSystemItem::FixedSpace: return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

void BarButtonItem::perform() const {
    // Does nothing when the item is disabled or the action is empty.
    if (enabled_ && action_) action_();
}

} // namespace platform
