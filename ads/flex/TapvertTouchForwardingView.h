#pragma once
// TapvertTouchForwardingView: a transparent view that hands every touch phase to another
// responder and does nothing else with it. The paging view holds its pages in one, so that
// touches on a page reach the flex ad container. The delegate is not owned. Main thread only.

#include "platform/ui/core/View.h"

namespace tapvert {

class TapvertTouchForwardingView : public platform::View {
public:
    TapvertTouchForwardingView(const platform::Rect& frame, std::weak_ptr<platform::Responder> delegate);

    std::shared_ptr<platform::Responder> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<platform::Responder> delegate) { delegate_ = std::move(delegate); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    std::weak_ptr<platform::Responder> delegate_;
};

} // namespace tapvert
