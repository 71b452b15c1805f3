#pragma once
// TapvertPagingScrollView: the flex ad's swipeable pages: a row of pages as wide as the view,
// with a small, mostly faded page indicator at the bottom that lights up while the pages
// move. It records every change of page, "%i,%f" (page, seconds since the ad's first draw),
// and sends them with every click under its tag, "scroll" unless the markup names another.
// Touches on the pages reach the container through a TapvertTouchForwardingView, so a tap on
// a page is a tap on the ad; swipes are the scroll view's and never a tap.
//
// Ownership: it owns its scroll view, the forwarding view and the indicator; the container
// is weak. Create it with create() (it is its scroll view's delegate). Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "ads/flex/TapvertTouchForwardingView.h"
#include "platform/ui/controls/PageIndicator.h"
#include "platform/ui/controls/ScrollView.h"

#include <vector>

namespace tapvert {

class TapvertPagingScrollView : public platform::View,
                                public platform::ScrollViewDelegate,
                                public TapvertFlexAdViewProtocol {
public:
    static constexpr double kPageIndicatorHeight = 12.0;
    static constexpr double kPageIndicatorRestingAlpha = 0.35;
    static constexpr double kPageIndicatorScale = 0.7;

    static std::shared_ptr<TapvertPagingScrollView> create(const platform::Rect& frame, unsigned initialPage);
    // Use create(); the view is not complete without it.
    TapvertPagingScrollView(const platform::Rect& frame, unsigned initialPage);

    // Sizes the content for `pages` pages and makes the forwarding view (to `touchDelegate`)
    // and the indicator. An initial page beyond the last page becomes the last page.
    void setNumberOfPages(unsigned pages, std::weak_ptr<platform::Responder> touchDelegate);
    // Places `view`, framed in page coordinates, on page `page`.
    void addContentSubview(const std::shared_ptr<platform::View>& view, unsigned page);

    void viewDidAppear() override;
    // The scroll records as an array, empty before any page change.
    json::JSONValue userInteractionHistory() const override;
    bool acceptsContainerView() const override { return true; }
    void setContainerView(std::weak_ptr<TapvertFlexAdContainerView> container) override {
        containerView_ = std::move(container);
    }

    void recordScrollToNewPage(int page);
    void fadePageControl(double duration);

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::PageIndicator>& pageControl() const { return pageControl_; }
    const std::shared_ptr<TapvertTouchForwardingView>& touchForwardingView() const { return touchForwardingView_; }
    const std::vector<std::string>& storedScrolls() const { return storedScrolls_; }
    unsigned initialPage() const { return initialPage_; }

private:
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::PageIndicator> pageControl_;
    unsigned initialPage_;
    std::shared_ptr<TapvertTouchForwardingView> touchForwardingView_;
    std::vector<std::string> storedScrolls_;
    std::weak_ptr<TapvertFlexAdContainerView> containerView_;
};

} // namespace tapvert
