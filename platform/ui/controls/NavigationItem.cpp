/*
 * Each setter stores its value and then runs the change handler, if one is set, so the bar showing
 * the item rebuilds from it.
 */
#include "platform/ui/controls/NavigationItem.h"

namespace platform {

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_ = std::move(item);
    changed();
}

} // namespace platform
