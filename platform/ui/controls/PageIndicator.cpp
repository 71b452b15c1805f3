/*
 * Keeps a page count and a current page clamped to it, and draws one dot per page, centred in the
 * bounds. Visibility combines the caller's setHidden with the single-page rule and is recomputed
 * whenever either changes.
 */
#include "platform/ui/controls/PageIndicator.h"

#include <algorithm>

namespace platform {

PageIndicator::PageIndicator(const Rect& frame) : View(frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
}

Size PageIndicator::sizeForNumberOfPages(int pages) {
    // Each page takes a dot and a spacing, so the width is 16 per page: 3 pages give 3*6 + 2*10 +
    // 10 = 48.
    if (pages <= 0) return {0, kHeight};
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing + kDotSpacing, kHeight};
}

void PageIndicator::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    // Shrinking the count pulls the current page back inside the new range; with zero pages it
    // becomes 0.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, numberOfPages_ - 1));
    updateVisibility();
    setNeedsDisplay();
}

void PageIndicator::setCurrentPage(int page) {
    int clamped = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    // There is no redraw when the clamped value is unchanged, for example when asking for a page
    // past the end while already on the last page.
    if (clamped == currentPage_) return;
    currentPage_ = clamped;
    setNeedsDisplay();
}

void PageIndicator::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateVisibility();
}

void PageIndicator::setHidden(bool hidden) {
    hiddenByCaller_ = hidden;
    updateVisibility();
}

void PageIndicator::updateVisibility() {
    // With hidesForSinglePage set and one page, the view stays hidden even after setHidden(false).
    View::setHidden(hiddenByCaller_ || (hidesForSinglePage_ && numberOfPages_ <= 1));
}

void PageIndicator::drawRect(GraphicsContext& context, const Rect&) {
    if (numberOfPages_ <= 0) return;
    // More dots than fit are not drawn; a page count from outside may be anything.
    int drawable = int(std::min<double>(numberOfPages_, bounds().width() / (kDotDiameter + kDotSpacing) + 1));
    double width = drawable * kDotDiameter + (drawable - 1) * kDotSpacing;
    double x = (bounds().width() - width) / 2;
    double y = (bounds().height() - kDotDiameter) / 2;
    for (int page = 0; page < drawable; ++page) {
        // A current page beyond the drawn dots leaves every drawn dot dim.
        context.setFillColor(page == currentPage_ ? Color::white() : Color::white(1.0, 0.35));
        context.beginPath();
        context.addEllipseInRect(Rect(x + page * (kDotDiameter + kDotSpacing), y, kDotDiameter, kDotDiameter));
        context.fillPath();
    }
}

} // namespace platform
