#pragma once
// TapvertClickToContactsAlert: the destination of "contact" ads. It asks "Add ORGANIZATION to
// your Address Book?" (localized) with Cancel and Add; on Add the contact is written into the
// address book (TapvertContact) and the acquisition is reported to the URL the click answer
// named, if any. A failed report is only logged. Cancel writes nothing and reports nothing.
//
// Ownership: the controller creates it and calls show(); from then on the alert keeps itself
// alive until the user has answered and, after Add, until the report has ended. It owns its
// contact and is its platform alert's delegate. Main thread only.

#include "ads/core/TapvertURLDownload.h"
#include "ads/landing/TapvertContact.h"
#include "json/JSONValue.h"
#include "platform/ui/controls/AlertView.h"

#include <memory>
#include <optional>
#include <string>

namespace tapvert {

class TapvertClickToContactsAlert : public platform::AlertViewDelegate,
                                    public std::enable_shared_from_this<TapvertClickToContactsAlert> {
public:
    // Null (after its log line) when `contact` is not a dictionary or names no organization.
    static std::shared_ptr<TapvertClickToContactsAlert> create(const json::JSONValue& contact,
                                                               const std::optional<std::string>& acquisitionURL);
    ~TapvertClickToContactsAlert() override;

    void show();
    void alertView(platform::AlertView& alertView, int buttonIndex) override;
    void downloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void downloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    const std::shared_ptr<TapvertContact>& contact() const { return contact_; }
    const std::optional<std::string>& acquisitionEventURL() const { return acquisitionEventURL_; }
    const std::shared_ptr<platform::AlertView>& alert() const { return alert_; }

private:
    TapvertClickToContactsAlert() = default;
    void end();

    std::shared_ptr<TapvertContact> contact_;
    std::optional<std::string> acquisitionEventURL_;
    std::shared_ptr<platform::AlertView> alert_;
    std::shared_ptr<TapvertURLDownload> download_;
    std::shared_ptr<TapvertClickToContactsAlert> keepAlive_;
};

} // namespace tapvert
