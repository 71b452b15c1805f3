/*
 * Asks the user to confirm a call to a tel URL. On Call, it first sends the acquisition request,
 * when there is one, and then hands the number to the system. keepAlive_ makes the object own
 * itself from show() until Cancel or until the call has been handed on. Each callback holds a
 * local shared_ptr, so resetting keepAlive_ cannot destroy the object mid-call.
 */
#include "ads/landing/TapvertClickToCallAlert.h"

#include "ads/core/TapvertLocalizer.h"
#include "ads/core/TapvertSystemURLPolicy.h"
#include "ads/landing/TapvertLocalizedFormat.h"
#include "platform/foundation/Log.h"

namespace tapvert {

namespace {
std::string removeAll(std::string text, std::string_view what) {
    // The search resumes where text was erased, so copies that touch are all removed.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}
} // namespace

std::string TapvertClickToCallAlert::displayedNumber(const platform::URL& phoneNumber) {
    return removeAll(removeAll(phoneNumber.absoluteString(), "tel:"), "//");
}

std::shared_ptr<TapvertClickToCallAlert> TapvertClickToCallAlert::create(const std::optional<platform::URL>& phoneNumber,
                                                                       const std::optional<std::string>& acquisitionURL) {
    if (!phoneNumber) {
        platform::log("No phone number in click response.");
        return nullptr;
    }
    if (displayedNumber(*phoneNumber).empty()) {
        platform::log("Empty phone number in click response.");
        return nullptr;
    }
    std::shared_ptr<TapvertClickToCallAlert> alert(new TapvertClickToCallAlert(*phoneNumber, acquisitionURL));
    auto localizer = TapvertLocalizer::sharedLocalizer();
    // weak_from_this works here only because the alert is already owned by a shared_ptr; the
    // platform alert's delegate is held weakly.
    alert->alert_ = platform::AlertView::create(
        localizedFormat(localizer->localizedStringForKey("Call %@?"), displayedNumber(*phoneNumber)), "",
        alert->weak_from_this(), localizer->localizedStringForKey("Cancel"), {localizer->localizedStringForKey("Call")});
    return alert;
}

TapvertClickToCallAlert::TapvertClickToCallAlert(platform::URL phoneNumber, std::optional<std::string> acquisitionURL)
    : phoneNumberURL_(std::move(phoneNumber)), acquisitionEventURL_(std::move(acquisitionURL)) {}

TapvertClickToCallAlert::~TapvertClickToCallAlert() {
    // A report still running when the object dies is cancelled.
    if (download_) download_->cancel();
}

void TapvertClickToCallAlert::show() {
    keepAlive_ = shared_from_this();
    alert_->show();
}

void TapvertClickToCallAlert::alertView(platform::AlertView& alertView, int buttonIndex) {
    auto self = shared_from_this();
    if (buttonIndex == alertView.cancelButtonIndex()) {
        keepAlive_.reset();
        return;
    }
    if (!acquisitionEventURL_) {
        placeCallAndEnd();
        return;
    }
    // The call waits for the report, so the advertiser learns of it before the user leaves.
    download_ = TapvertURLDownload::create();
    // Both outcomes end in placeCallAndEnd.
    download_->setDelegate(self, &TapvertClickToCallAlert::downloadDidSucceed, &TapvertClickToCallAlert::downloadDidFail);
    download_->loadContentsOfURLAtString(*acquisitionEventURL_);
}

void TapvertClickToCallAlert::downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = shared_from_this();
    download->cancel();
    // The stored download is dropped only if it is the one that answered.
    if (download_ == download) download_.reset();
    placeCallAndEnd();
}

void TapvertClickToCallAlert::downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    platform::log("Failed to record click-to-call acquisition.");
    // A failed report takes the success path, so the call is still placed.
    downloadDidSucceed(download);
}

void TapvertClickToCallAlert::placeCallAndEnd() {
    auto self = shared_from_this();
    TapvertSystemURLPolicy::openURL(phoneNumberURL_, kLogSource);
    // Ends self-ownership; the local self keeps the object alive until this returns.
    keepAlive_.reset();
}

} // namespace tapvert
