#pragma once
// MainViewController: the soundboard screen. The character picture fills the screen's
// width; an invisible button over part of it plays one of ten sounds, picked by the
// process's unseeded random() so every launch plays the same sequence, and shows the
// "weird" picture for 1.5 seconds, during which the button is disabled. A black toolbar
// strip lies below the picture.
//
// The controller owns its views (through its view) and its sounds; the restore timer is held
// by the run loop and reaches the controller only weakly. Main thread only.

#include "app/SoundEffect.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/ViewController.h"

#include <array>
#include <memory>

namespace tollywump {

class MainViewController : public platform::ViewController {
public:
    static constexpr int kSoundCount = 10;
    static constexpr double kWeirdSeconds = 1.5;
    // Resource names of sound0 ... sound9, all of type "wav".
    static const std::array<const char*, kSoundCount> kSoundNames;

    MainViewController() = default;
    ~MainViewController() override;

    void loadView() override;
    // The button's action: a random sound and the weird picture.
    void buttonPressed();
    // Button enabled again, weird picture hidden.
    void backToNormal();
    void didReceiveMemoryWarning() override { ViewController::didReceiveMemoryWarning(); }
    void viewDidUnload() override {}

    const std::shared_ptr<platform::ImageView>& tollyWumpWeird() const { return tollyWumpWeird_; }
    const std::shared_ptr<platform::ImageView>& tollyWump() const { return tollyWump_; }
    const std::shared_ptr<platform::View>& mainView() const { return mainView_; }
    const std::shared_ptr<platform::Button>& bellyButton() const { return bellyButton_; }
    const std::shared_ptr<SoundEffect>& sound(int index) const { return sounds_.at(size_t(index)); }
    std::shared_ptr<platform::Timer> timer() const { return timer_.lock(); }

private:
    std::shared_ptr<platform::ImageView> tollyWumpWeird_;
    std::shared_ptr<platform::ImageView> tollyWump_;
    std::shared_ptr<platform::View> mainView_;
    std::shared_ptr<platform::Button> bellyButton_;
    std::array<std::shared_ptr<SoundEffect>, kSoundCount> sounds_; // sound0 ... sound9
    std::weak_ptr<platform::Timer> timer_;
};

} // namespace tollywump
