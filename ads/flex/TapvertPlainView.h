#pragma once
// TapvertPlainView: a flex ad box that shows only its background colour. It records touch
// starts and ends and passes every touch on to the container. Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "platform/ui/core/View.h"

namespace tapvert {

class TapvertPlainView : public platform::View, public TapvertFlexAdViewProtocol {
public:
    explicit TapvertPlainView(const platform::Rect& frame);

    void viewDidAppear() override;
    json::JSONValue userInteractionHistory() const override { return touches_.history(); }
    bool acceptsContainerView() const override { return true; }
    void setContainerView(std::weak_ptr<TapvertFlexAdContainerView> container) override {
        touches_.setContainer(std::move(container));
    }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    TapvertFlexAdTouchRecorder touches_;
};

} // namespace tapvert
