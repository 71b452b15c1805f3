#pragma once
// TapvertContact: the advertiser's card from a "contact" click answer, and its entry in the
// user's address book. The entry is an organization entry: adding it first removes every
// earlier organization entry of the same name (never a person's entry), then writes the new
// one; when the answer names a picture, the picture is fetched afterwards and the entry is
// written again with it.
//
// Server values are read leniently: labels are the dictionaries' keys, verbatim, in the order
// the dictionary hands them out (sorted); numbers count as their text; any other value that
// is not text is left out, with one log line per contact.
//
// Ownership: the click-to-contacts alert owns the contact; while its picture is fetched the
// contact keeps itself alive until the download has ended. Main thread only.

#include "ads/core/TapvertURLDownload.h"
#include "json/JSONValue.h"
#include "platform/contacts/AddressBook.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tapvert {

class TapvertContact : public std::enable_shared_from_this<TapvertContact> {
public:
    // initWithDictionary:
    static std::shared_ptr<TapvertContact> create(const json::JSONDictionary& dictionary);
    // The first organization entry of that name in the address book, or null.
    static std::shared_ptr<TapvertContact> createWithAddressBookEntryForOrganization(const std::string& organization);
    ~TapvertContact();

    // Writes the entry, then fetches the picture if one is named. Nothing without an organization.
    void addToAddressBook();
    // Writes the entry into the address book (replacing earlier ones); answers whether it was saved.
    bool saveToAddressBook();
    // Removes the organization entries named `organization`; answers the last removal's outcome.
    static bool deleteContact(const std::string& organization, platform::AddressBook& book);
    bool removeFromAddressBook();

    void downloadContactImageAndAddToAddressBook();
    void contactImageDownloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download);
    void contactImageDownloadDidFail(const std::shared_ptr<TapvertURLDownload>& download);

    const std::optional<std::string>& organization() const { return organization_; }
    const std::vector<platform::LabeledValue>& phoneNumbers() const { return phoneNumbers_; }
    const std::vector<platform::LabeledValue>& emailAddresses() const { return emailAddresses_; }
    const std::vector<platform::LabeledAddress>& addresses() const { return addresses_; }
    const std::vector<platform::LabeledValue>& links() const { return links_; }
    const std::optional<std::string>& note() const { return note_; }
    const std::optional<std::string>& imageLocation() const { return imageLocation_; }
    const std::optional<std::string>& image() const { return image_; }

    // The address-book entry this contact writes.
    platform::AddressBookRecord record() const;

private:
    TapvertContact() = default;

    std::optional<std::string> organization_;
    std::vector<platform::LabeledValue> phoneNumbers_;
    std::vector<platform::LabeledValue> emailAddresses_;
    std::vector<platform::LabeledAddress> addresses_;
    std::vector<platform::LabeledValue> links_;
    std::optional<std::string> note_;
    std::optional<std::string> imageLocation_;
    std::optional<std::string> image_;
    std::shared_ptr<TapvertURLDownload> imageDownload_;
    std::shared_ptr<TapvertContact> keepAlive_; // while the picture is fetched
};

} // namespace tapvert
