/*
 * Builds a yes/no prompt from a click answer's contact dictionary. When the user picks any button
 * but Cancel, it writes the contact into the address book and, if an acquisition URL was given,
 * reports the acquisition with a download. show() makes the object own itself through keepAlive_.
 * end() drops that reference once the user has answered, or once the report's success or failure
 * callback has run. The destructor cancels any report still running.
 */
#include "ads/landing/TapvertClickToContactsAlert.h"

#include "ads/core/TapvertLocalizer.h"
#include "ads/landing/TapvertLocalizedFormat.h"
#include "platform/foundation/Log.h"

namespace tapvert {

std::shared_ptr<TapvertClickToContactsAlert> TapvertClickToContactsAlert::create(
    const json::JSONValue& contact, const std::optional<std::string>& acquisitionURL) {
    const auto* dictionary = contact.asDictionary();
    if (!dictionary) {
        platform::log("No contact information in click response.");
        return nullptr;
    }
    // The object is owned by a shared_ptr before weak_from_this() is called below, so the alert
    // view receives a live weak delegate reference rather than an empty one.
    std::shared_ptr<TapvertClickToContactsAlert> alert(new TapvertClickToContactsAlert());
    alert->contact_ = TapvertContact::create(*dictionary);
    alert->acquisitionEventURL_ = acquisitionURL;
    if (!alert->contact_->organization()) {
        platform::log("No organization name in the contact information in click response.");
        return nullptr;
    }
    auto localizer = TapvertLocalizer::sharedLocalizer();
    alert->alert_ = platform::AlertView::create(
        localizedFormat(localizer->localizedStringForKey("Add %@ to your Address Book?"), *alert->contact_->organization()),
        "", alert->weak_from_this(), localizer->localizedStringForKey("Cancel"), {localizer->localizedStringForKey("Add")});
    return alert;
}

TapvertClickToContactsAlert::~TapvertClickToContactsAlert() {
    if (download_) download_->cancel();
}

void TapvertClickToContactsAlert::show() {
    // This self-reference keeps the object alive after the caller drops its pointer, until end()
    // clears it.
    keepAlive_ = shared_from_this();
    alert_->show();
}

void TapvertClickToContactsAlert::alertView(platform::AlertView& alertView, int buttonIndex) {
    // This local strong reference keeps the object alive through end(), which may release its last
    // owner.
    auto self = shared_from_this();
    if (buttonIndex != alertView.cancelButtonIndex()) {
        contact_->addToAddressBook();
        if (acquisitionEventURL_) {
            download_ = TapvertURLDownload::create();
            download_->setDelegate(self, &TapvertClickToContactsAlert::downloadDidSucceed,
                                   &TapvertClickToContactsAlert::downloadDidFail);
            download_->loadContentsOfURLAtString(*acquisitionEventURL_);
            return; // alive until the report ends
        }
    }
    end();
}

void TapvertClickToContactsAlert::downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = shared_from_this();
    download->cancel();
    if (download_ == download) download_.reset();
    end();
}

void TapvertClickToContactsAlert::downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    platform::log("Failed to record click-to-contacts acquisition.");
    // A failed report is only logged; the teardown is the same as after success.
    downloadDidSucceed(download);
}

void TapvertClickToContactsAlert::end() { keepAlive_.reset(); }

} // namespace tapvert
