#pragma once
// TapvertLabelView: the flex ad's text element, a label whose attributes the builder sets.
// It records touch starts and ends (in its own coordinates) and passes every touch on, so
// the container still sees it. Main thread only.

#include "ads/flex/TapvertFlexAdViewProtocol.h"
#include "platform/ui/controls/Label.h"

namespace tapvert {

class TapvertLabelView : public platform::Label, public TapvertFlexAdViewProtocol {
public:
    explicit TapvertLabelView(const platform::Rect& frame);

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
