/*
 * Builds the soundboard screen and answers its button. loadView stacks the picture, the hidden
 * "weird" overlay above it, an invisible focusable button over the lower right of the picture, a
 * toolbar strip below, and one SoundEffect per sound name. buttonPressed plays a random sound,
 * shows the overlay, disables the button and schedules a one-shot timer that reaches the
 * controller through a weak reference to call backToNormal. The destructor cancels a timer still
 * pending.
 */
#include "app/MainViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/controls/Toolbar.h"

#include <cstdlib>

namespace tollywump {

using namespace platform;

const std::array<const char*, MainViewController::kSoundCount> MainViewController::kSoundNames = {
    "TheyTookOurJobs", "Burp", "Fart", "bbq", "bitch", "holy", "reload", "shoot", "thelaw", "Hey",
};

MainViewController::~MainViewController() {
    if (auto timer = timer_.lock()) timer->invalidate();
}

void MainViewController::loadView() {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);

    mainView_ = std::make_shared<View>(Screen::main().bounds());
    setView(mainView_);
    mainView_->setBackgroundColor(Color::groupTableViewBackground());

    auto& bundle = Bundle::main();
    tollyWump_ = std::make_shared<ImageView>(Rect(0, 0, 320, 412));
    tollyWump_->setImage(bundle.imageNamed("Tollywump.jpg"));
    tollyWump_->setUserInteractionEnabled(true);
    mainView_->addSubview(tollyWump_);

    tollyWumpWeird_ = std::make_shared<ImageView>(Rect(0, 0, 320, 412));
    tollyWumpWeird_->setImage(bundle.imageNamed("Weird Tollywump.png"));
    mainView_->addSubview(tollyWumpWeird_);
    // Added after the normal picture, so when shown it covers it exactly (same 320×412 frame).
    tollyWumpWeird_->setHidden(true);

    bellyButton_ = Button::buttonWithType(ButtonType::Custom);
    // Covers x 155–320 and y 274–412, ending where the toolbar starts.
    bellyButton_->setFrame(Rect(155, 274, 165, 138));
    bellyButton_->setUserInteractionEnabled(true);
    // Space and Return press it as a tap does (the window's keyboard focus starts here).
    bellyButton_->setKeyboardFocusable(true);
    bellyButton_->addTarget(sharedAs<MainViewController>(), &MainViewController::buttonPressed,
                            ControlEventTouchUpInside);
    mainView_->addSubview(bellyButton_);

    auto toolbar = std::make_shared<Toolbar>(Rect(0, 412, 320, 48));
    toolbar->setBarStyle(BarStyle::Black);
    mainView_->addSubview(toolbar);

    for (int i = 0; i < kSoundCount; ++i) {
        auto path = bundle.pathForResource(kSoundNames[size_t(i)], "wav");
        // A missing file leaves that sound silent; the press still shows the weird picture.
        if (!path) {
            logf("Sound \"%s.wav\" is missing from %s; it will not play", kSoundNames[size_t(i)],
                 bundle.resourceDirectory().c_str());
        }
        // Every slot gets an effect, silent when the file is missing, so buttonPressed never finds
        // a null sound.
        sounds_[size_t(i)] = std::make_shared<SoundEffect>(path);
    }
}

void MainViewController::buttonPressed() {
    log("Button pressed...");
    // random() is unseeded and never negative, so the index is 0 to 9 and a run's sequence repeats
    // across launches.
    long index = random() % kSoundCount;
    log("Got random int...");
    if (index >= 0 && index < kSoundCount) sounds_[size_t(index)]->play();
    log("Played sound...");
    tollyWumpWeird_->setHidden(false);
    // Blocks a second press until backToNormal, so only one restore timer is pending at a time.
    bellyButton_->setEnabled(false);
    std::weak_ptr<MainViewController> weak = sharedAs<MainViewController>();
    timer_ = Timer::scheduled(kWeirdSeconds, false, [weak](Timer&) {
        if (auto self = weak.lock()) self->backToNormal();
    });
}

void MainViewController::backToNormal() {
    bellyButton_->setEnabled(true);
    tollyWumpWeird_->setHidden(true);
}

} // namespace tollywump
