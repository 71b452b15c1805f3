#pragma once
// TapvertClickToCallAlert: the destination of "call" ads. It asks "Call NUMBER?" (localized)
// with Cancel and Call; on Call it first reports the acquisition to the URL the click answer
// named, if any (a GET whose answer is not read), and then hands the "tel:" URL to the system.
// A failed report is logged and the call is placed all the same. Cancel does nothing more.
//
// Ownership: the controller creates it and calls show(); from then on the alert keeps itself
// alive until the user has answered and, after Call, until the report has ended and the
// call has been handed on. It is its platform alert's delegate. Main thread only.

#include "ads/core/TapvertURLDownload.h"
#include "platform/foundation/URL.h"
#include "platform/ui/controls/AlertView.h"

#include <memory>
#include <optional>
#include <string>

namespace tapvert {

class TapvertClickToCallAlert : public platform::AlertViewDelegate,
                                public std::enable_shared_from_this<TapvertClickToCallAlert> {
public:
    static constexpr const char* kLogSource = "a click-to-call answer";

    // Null (after its log line) when there is no URL or the number it carries is empty.
    static std::shared_ptr<TapvertClickToCallAlert> create(const std::optional<platform::URL>& phoneNumber,
                                                           const std::optional<std::string>& acquisitionURL);
    ~TapvertClickToCallAlert() override;

    // The URL's text with every "tel:" and "//" removed: what the title shows.
    static std::string displayedNumber(const platform::URL& phoneNumber);

    void show();
    // The user's answer: Cancel ends here; Call reports the acquisition, then calls.
    void alertView(platform::AlertView& alertView, int buttonIndex) override;
    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    const platform::URL& phoneNumberURL() const { return phoneNumberURL_; }
    const std::optional<std::string>& acquisitionEventURL() const { return acquisitionEventURL_; }
    const std::shared_ptr<platform::AlertView>& alert() const { return alert_; }

private:
    TapvertClickToCallAlert(platform::URL phoneNumber, std::optional<std::string> acquisitionURL);
    void placeCallAndEnd();

    platform::URL phoneNumberURL_;
    std::optional<std::string> acquisitionEventURL_;
    std::shared_ptr<platform::AlertView> alert_;
    std::shared_ptr<TapvertURLDownload> download_;
    std::shared_ptr<TapvertClickToCallAlert> keepAlive_; // from show() until the answer is acted on
};

} // namespace tapvert
