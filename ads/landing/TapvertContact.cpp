/*
 * Turns a contact dictionary from a click answer, or an existing organization entry in the address
 * book, into one organization record. It writes or removes such records by organization name.
 * Parsing counts every present value that is not text and logs the total once. addToAddressBook()
 * saves the record at once, then starts a picture download, and the contact owns itself until that
 * download ends. A usable picture triggers a second save that replaces the first entry.
 */
#include "ads/landing/TapvertContact.h"

#include "platform/foundation/Log.h"

#include <cmath>
#include <cstdio>

namespace tapvert {

namespace {

// Server values as text: strings as they are, numbers in their shortest form.
std::optional<std::string> textOf(const json::JSONValue& value) {
    if (value.isString()) return value.stringUTF8();
    // Non-finite numbers have no text form and count as left out. "%.15g" drops trailing zeros:
    // 42.0 gives "42", 2.5 gives "2.5", 1e20 gives "1e+20".
    if (value.isNumber() && std::isfinite(value.number())) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", value.number());
        return std::string(buffer);
    }
    return std::nullopt;
}

std::string utf8(const std::u16string& key) { return json::JSONValue::fromString(key).stringUTF8(); }

std::vector<platform::LabeledValue> labelledValues(const json::JSONValue& value, size_t& leftOut) {
    std::vector<platform::LabeledValue> values;
    // An absent key adds nothing and is not counted. A present value that is not a dictionary
    // counts once, and each non-text item inside a dictionary counts once.
    if (!value.hasValue()) return values;
    const auto* dictionary = value.asDictionary();
    if (!dictionary) {
        ++leftOut;
        return values;
    }
    for (const auto& [key, item] : *dictionary) {
        if (auto text = textOf(item)) values.push_back({utf8(key), std::move(*text)});
        else ++leftOut;
    }
    return values;
}

// Compares only the leading bytes with fixed signatures, so empty or too-short data never matches.
bool isPicture(const std::string& bytes) {
    std::string_view b(bytes);
    return b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)) || b.starts_with("\xff\xd8\xff") ||
           b.starts_with("GIF87a") || b.starts_with("GIF89a");
}

} // namespace

std::shared_ptr<TapvertContact> TapvertContact::create(const json::JSONDictionary& dictionary) {
    std::shared_ptr<TapvertContact> contact(new TapvertContact());
    size_t leftOut = 0;
    // An absent key yields nothing and is not counted. A present value that is not text, such as a
    // boolean, array or dictionary, yields nothing and is counted. Example: {"organization": 7}
    // gives the organization "7".
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto& value = dictionary[key];
        if (!value.hasValue()) return std::nullopt;
        auto result = textOf(value);
        if (!result) ++leftOut;
        return result;
    };
    contact->organization_ = text("organization");
    contact->phoneNumbers_ = labelledValues(dictionary["phonenums"], leftOut);
    contact->emailAddresses_ = labelledValues(dictionary["emails"], leftOut);
    contact->links_ = labelledValues(dictionary["links"], leftOut);
    contact->note_ = text("note");
    contact->imageLocation_ = text("image");
    if (const auto& addresses = dictionary["addresses"]; addresses.hasValue()) {
        if (const auto* byLabel = addresses.asDictionary()) {
            for (const auto& [label, address] : *byLabel) {
                platform::LabeledAddress entry{utf8(label), {}};
                // An address whose value is a dictionary is kept even when none of its components
                // are text, which leaves an entry with no components.
                if (const auto* components = address.asDictionary()) {
                    for (const auto& [key, component] : *components) {
                        if (auto value = textOf(component)) entry.components.emplace_back(utf8(key), std::move(*value));
                        else ++leftOut;
                    }
                    contact->addresses_.push_back(std::move(entry));
                } else {
                    ++leftOut;
                }
            }
        } else {
            ++leftOut;
        }
    }
    if (leftOut > 0) platform::logf("Tapvert: %zu contact values that are not text were left out", leftOut);
    return contact;
}

std::shared_ptr<TapvertContact> TapvertContact::createWithAddressBookEntryForOrganization(const std::string& organization) {
    auto book = platform::AddressBook::open();
    std::vector<platform::AddressBookRecord> records;
    platform::Error error;
    // An unreadable address book gives null, the same answer as no match.
    if (!book->copyAllPeople(records, error)) return nullptr;
    for (const auto& record : records) {
        if (record.kind != platform::RecordKind::Organization || record.organization != organization) continue;
        // imageLocation_ stays unset on this copy, so addToAddressBook() on it never fetches a
        // picture.
        std::shared_ptr<TapvertContact> contact(new TapvertContact());
        contact->organization_ = record.organization;
        contact->phoneNumbers_ = record.phoneNumbers;
        contact->emailAddresses_ = record.emailAddresses;
        contact->addresses_ = record.addresses;
        contact->links_ = record.urls;
        contact->note_ = record.note;
        contact->image_ = record.imageData;
        return contact;
    }
    return nullptr;
}

TapvertContact::~TapvertContact() {
    if (imageDownload_) imageDownload_->cancel();
}

platform::AddressBookRecord TapvertContact::record() const {
    platform::AddressBookRecord record;
    record.kind = platform::RecordKind::Organization;
    record.organization = organization_;
    record.phoneNumbers = phoneNumbers_;
    record.emailAddresses = emailAddresses_;
    record.addresses = addresses_;
    record.urls = links_;
    record.note = note_;
    record.imageData = image_;
    return record;
}

void TapvertContact::addToAddressBook() {
    if (!organization_) return;
    saveToAddressBook();
    // The save comes first so the entry exists even if the picture never arrives.
    if (imageLocation_) downloadContactImageAndAddToAddressBook();
}

bool TapvertContact::deleteContact(const std::string& organization, platform::AddressBook& book) {
    std::vector<platform::AddressBookRecord> records;
    platform::Error error;
    if (!book.copyAllPeople(records, error)) return false;
    bool removed = false;
    // Every organization record with this name is removed, and person records with the same name
    // are skipped. The book is saved only when the last removal reported success.
    for (const auto& record : records) {
        if (record.kind != platform::RecordKind::Organization || record.organization != organization) continue;
        platform::logf("Address %s is already in the address book.  Erasing the old entry before adding the new one.",
                       organization.c_str());
        removed = book.removeRecord(record, error);
    }
    if (removed && !book.save(error)) {
        platform::logf("Error removing old contact %s from the address book:  %s", organization.c_str(),
                       error.localizedDescription().value_or(error.domain).c_str());
    }
    return removed;
}

bool TapvertContact::saveToAddressBook() {
    if (!organization_) return false;
    auto book = platform::AddressBook::open();
    // The outcome is ignored: the new entry is added whether or not the old ones were removed.
    deleteContact(*organization_, *book);
    platform::Error error;
    // Because of the short-circuit, save is not tried when add fails, and the error then describes
    // the add.
    if (!book->addRecord(record(), error) || !book->save(error)) {
        // The user asked for the entry: say why it is not there.
        platform::logf("Tapvert: could not add contact %s to the address book: %s", organization_->c_str(),
                       error.localizedDescription().value_or(error.domain).c_str());
        return false;
    }
    platform::logf("Added contact %s to the address book.", organization_->c_str());
    return true;
}

bool TapvertContact::removeFromAddressBook() {
    if (!organization_) return false;
    auto book = platform::AddressBook::open();
    return deleteContact(*organization_, *book);
}

void TapvertContact::downloadContactImageAndAddToAddressBook() {
    // The image_ check ends the loop: after a picture arrives, addToAddressBook() calls here again
    // and returns without starting a second download.
    if (!imageLocation_ || image_ || imageDownload_) return;
    // This ownership cycle lasts until one of the download callbacks resets it.
    keepAlive_ = shared_from_this();
    imageDownload_ = TapvertURLDownload::create();
    imageDownload_->setDelegate(keepAlive_, &TapvertContact::contactImageDownloadDidSucceed,
                                &TapvertContact::contactImageDownloadDidFail);
    imageDownload_->loadContentsOfURLAtString(*imageLocation_);
}

void TapvertContact::contactImageDownloadDidSucceed(const std::shared_ptr<TapvertURLDownload>& download) {
    // The local reference keeps the contact alive past keepAlive_.reset(), which may drop the last
    // owner.
    auto self = shared_from_this();
    const auto& bytes = download->data();
    if (bytes && isPicture(*bytes)) {
        image_ = *bytes;
        // Saves again so the entry is replaced by one that carries the picture.
        addToAddressBook();
    } else {
        platform::logf("Tapvert: the picture of contact %s is not a PNG, JPEG or GIF picture; the entry stays without one",
                       organization_.value_or("").c_str());
    }
    download->cancel();
    imageDownload_.reset();
    keepAlive_.reset();
}

void TapvertContact::contactImageDownloadDidFail(const std::shared_ptr<TapvertURLDownload>& download) {
    auto self = shared_from_this();
    download->cancel();
    imageDownload_.reset();
    keepAlive_.reset();
}

} // namespace tapvert
