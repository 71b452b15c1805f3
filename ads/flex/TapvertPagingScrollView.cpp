/*
 * Shows swipeable pages inside a paging scroll view and tracks which page is showing. create()
 * builds the view and makes it its scroll view's delegate. setNumberOfPages() sizes the content
 * and rebuilds the forwarding view and the indicator. addContentSubview() then puts page content
 * into that forwarding view. The scroll callbacks work out the current page, log each change with
 * the time, and brighten or fade the indicator.
 */
#include "ads/flex/TapvertPagingScrollView.h"

#include "ads/flex/TapvertFlexAdContainerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tapvert {

using namespace platform;

std::shared_ptr<TapvertPagingScrollView> TapvertPagingScrollView::create(const Rect& frame, unsigned initialPage) {
    auto view = std::make_shared<TapvertPagingScrollView>(frame, initialPage);
    // The tree takes weak references to its views: built once the view is shared.
    view->scrollView_->setDelegate(std::weak_ptr<ScrollViewDelegate>(view));
    view->addSubview(view->scrollView_);
    return view;
}

TapvertPagingScrollView::TapvertPagingScrollView(const Rect& frame, unsigned initialPage)
    : View(frame), initialPage_(initialPage) {
    setUiTag("scroll");
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setScrollsToTop(false);
    scrollView_->setCanCancelContentTouches(true);
    scrollView_->setDelaysContentTouches(true);
}

void TapvertPagingScrollView::setNumberOfPages(unsigned pages, std::weak_ptr<Responder> touchDelegate) {
    const double W = scrollView_->bounds().width(), H = scrollView_->bounds().height();
    // For example, with 3 pages an initial page of 5 becomes 2; with 0 pages it is left as it is.
    if (pages > 0 && initialPage_ >= pages) initialPage_ = pages - 1;
    scrollView_->setContentSize({pages * W, H});

    // Removing the old forwarding view also removes any content added to it, so content must be
    // added after the last call here.
    if (touchForwardingView_) touchForwardingView_->removeFromSuperview();
    touchForwardingView_ = std::make_shared<TapvertTouchForwardingView>(Rect(0, 0, pages * W, H), std::move(touchDelegate));
    // Index 0 puts the forwarding view at the back of the scroll view's subviews.
    scrollView_->insertSubview(touchForwardingView_, 0);

    if (pageControl_) pageControl_->removeFromSuperview();
    pageControl_ = std::make_shared<PageIndicator>(scrollView_->bounds());
    // Capping at a million keeps the conversion to int in range; the same cap is used when the
    // page count is set.
    Size s = PageIndicator::sizeForNumberOfPages(int(std::min(pages, 1000000u)));
    const double w = bounds().width(), h = bounds().height();
    // The indicator is centred and sits at the bottom: for a view 320 wide and an indicator 50
    // wide, x is 135 and y is the height minus 12.
    pageControl_->setFrame(Rect((w - s.width) * 0.5, h - kPageIndicatorHeight, s.width, kPageIndicatorHeight));
    pageControl_->setHidden(pages == 1);
    pageControl_->setNumberOfPages(int(std::min(pages, 1000000u)));
    pageControl_->setCurrentPage(int(initialPage_));
    pageControl_->setAlpha(kPageIndicatorRestingAlpha);
    pageControl_->setTransform(AffineTransform::scale(kPageIndicatorScale, kPageIndicatorScale));
    pageControl_->setUserInteractionEnabled(false);
    addSubview(pageControl_);
}

void TapvertPagingScrollView::addContentSubview(const std::shared_ptr<View>& view, unsigned page) {
    // Content given before setNumberOfPages(), or a null view, is ignored.
    if (!view || !touchForwardingView_) return;
    Rect frame = view->frame();
    // Page coordinates become content coordinates: for page 2, a width of 300 and a frame x of 10,
    // the new x is 610.
    frame.origin.x += page * scrollView_->bounds().width();
    view->setFrame(frame);
    touchForwardingView_->addSubview(view);
}

void TapvertPagingScrollView::viewDidAppear() {
    // The jump to the initial page is not animated: page 1 in a view 320 wide gives offset 320.
    scrollView_->setContentOffset({initialPage_ * bounds().width(), 0}, false);
    if (pageControl_) {
        // The indicator shows at full strength first, then fades back to the resting alpha over
        // one second.
        pageControl_->setAlpha(1.0);
        fadePageControl(1.0);
    }
    startAnimation(layer());
}

json::JSONValue TapvertPagingScrollView::userInteractionHistory() const {
    json::JSONArray records;
    records.reserve(storedScrolls_.size());
    for (const auto& record : storedScrolls_) records.push_back(json::JSONValue::fromUTF8(record));
    return json::JSONValue::fromArray(std::move(records));
}

void TapvertPagingScrollView::recordScrollToNewPage(int page) {
    auto container = containerView_.lock();
    // With no container, or one already gone, the time is 0.
    double time = container ? container->timeIntervalSinceFirstRender() : 0.0;
    char record[64];
    // For example, page 2 reached 3.5 seconds after the first draw gives "2,3.500000".
    std::snprintf(record, sizeof record, "%i,%f", page, time);
    storedScrolls_.push_back(record);
}

void TapvertPagingScrollView::fadePageControl(double duration) {
    if (!pageControl_) return;
    View::beginAnimations("fadePageControl");
    View::setAnimationDuration(duration);
    View::setAnimationCurve(ViewAnimationCurve::EaseIn);
    // Starting from the current state lets a new fade take over from a fade already running.
    View::setAnimationBeginsFromCurrentState(true);
    pageControl_->setAlpha(kPageIndicatorRestingAlpha);
    View::commitAnimations();
}

void TapvertPagingScrollView::scrollViewDidScroll(ScrollView& scrollView) {
    const double W = scrollView.bounds().width();
    // A page counts as reached once more than half of it shows.
    double reached = W > 0 ? std::floor((scrollView.contentOffset().x - 0.5 * W) / W) + 1 : 0;
    // A width of zero or an offset that is not finite gives page 0, and the clamp keeps the cast
    // to int in range.
    if (!std::isfinite(reached)) reached = 0;
    int page = int(std::clamp(reached, -2147483648.0, 2147483647.0));
    // Only a change of page is logged, so scrolling within a page adds nothing.
    if (pageControl_ && page != pageControl_->currentPage()) {
        recordScrollToNewPage(page);
        pageControl_->setCurrentPage(page);
    }
    // While the pages are dragged the indicator stays at full strength; once they decelerate it is
    // left alone so that a fade can run.
    if (pageControl_ && !scrollView.isDecelerating()) pageControl_->setAlpha(1.0);
}

// Once the finger lifts, the indicator starts fading back to its resting alpha.
void TapvertPagingScrollView::scrollViewDidEndDragging(ScrollView&, bool) { fadePageControl(1.0); }

// A scroll animation started by code fades the indicator back in the same way.
void TapvertPagingScrollView::scrollViewDidEndScrollingAnimation(ScrollView&) { fadePageControl(1.0); }

} // namespace tapvert
