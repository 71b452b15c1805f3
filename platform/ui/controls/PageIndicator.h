#pragma once
// PageIndicator: a row of dots, one per page, the current one bright. It hides itself when
// there is a single page and hidesForSinglePage is set (the default). It takes no touches
// of its own here: its users only show it. Main thread only.

#include "platform/ui/core/View.h"

namespace platform {

class PageIndicator : public View {
public:
    static constexpr double kDotDiameter = 6;
    static constexpr double kDotSpacing = 10;
    static constexpr double kHeight = 16;

    explicit PageIndicator(const Rect& frame = {});

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    // Held within 0 ... numberOfPages - 1.
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    // The size the dots of `pages` pages take.
    static Size sizeForNumberOfPages(int pages);

    void setHidden(bool hidden) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void updateVisibility();

    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = true;
    bool hiddenByCaller_ = false;
};

} // namespace platform
