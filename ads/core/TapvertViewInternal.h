#pragma once
// TapvertViewInternal: the banner class requestAdWithDelegate() really returns. It owns its
// controller; the controller refers back to it weakly. Main thread only.

#include "ads/core/TapvertView.h"

#include <memory>

namespace tapvert {

class TapvertController;

class TapvertViewInternal : public TapvertView {
public:
    using TapvertView::TapvertView;
    ~TapvertViewInternal() override;

    const std::shared_ptr<TapvertController>& controller() const { return controller_; }
    void setController(std::shared_ptr<TapvertController> controller) { controller_ = std::move(controller); }

private:
    std::shared_ptr<TapvertController> controller_;
};

} // namespace tapvert
