// Feeds arbitrary bytes to the vCard reader, and as a file to the vCard file address book.
// Besides the sanitizers' checks it holds them to their promises:
//   - a document splits into chunks whose texts give it back;
//   - what a card reads as writes as one card of folded lines of at most 75 octets, and after
//     one such round a record stays the same (writing drops what a vCard line cannot hold);
//   - a file the book can read is kept byte for byte: a card added and saved lands after the
//     file's bytes, and removing it again leaves them (and the line end put before it);
//   - a file it cannot read fails every operation and is never written.

#include "platform/contacts/VCard.h"
#include "platform/contacts/VCardFileAddressBook.h"
#include "platform/foundation/FileSystem.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        gchar* folder = g_dir_make_tmp("tollywump-vcard-fuzz-XXXXXX", nullptr);
        if (!folder) std::abort();
        static std::string kept = folder;
        g_free(folder);
        std::atexit([] {
            g_remove((kept + "/contacts.vcf").c_str());
            g_rmdir(kept.c_str());
        });
        return kept + "/contacts.vcf";
    }();
    return path;
}

void checkWritten(const std::string& text) {
    std::string reason;
    auto chunks = platform::VCard::split(text, reason);
    if (!chunks || chunks->size() != 1 || !(*chunks)[0].isCard) __builtin_trap();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos || end - start > platform::VCard::kFoldOctets) __builtin_trap();
        start = end + 2;
    }
}

void checkCard(std::string_view card) {
    const platform::AddressBookRecord first = platform::VCard::read(card);
    const std::string written = platform::VCard::write(first, "fuzz-uid");
    checkWritten(written);
    const platform::AddressBookRecord second = platform::VCard::read(written);
    if (second.identifier != "fuzz-uid") __builtin_trap();
    const platform::AddressBookRecord third = platform::VCard::read(platform::VCard::write(second, "fuzz-uid"));
    if (!(third == second)) __builtin_trap();
}

void checkFileBook(std::string_view document, bool splits, size_t cards) {
    const std::string& path = scratchFile();
    if (!platform::FileSystem::writeFileAtomically(path, std::string(document))) std::abort();
    platform::Error error;
    std::vector<platform::AddressBookRecord> records;
    platform::AddressBookRecord added;
    added.firstName = "Fuzz";
    added.phoneNumbers.push_back({"work", "+1 555 0100"});
    {
        platform::VCardFileAddressBook book(path);
        const bool read = book.copyAllPeople(records, error);
        if (read != splits) __builtin_trap();
        if (!read) {
            if (book.addRecord(added, error) || book.removeRecord(added, error) || book.save(error)) __builtin_trap();
            if (platform::FileSystem::readFile(path) != std::string(document)) __builtin_trap();
            return;
        }
        if (records.size() != cards) __builtin_trap();
        if (!book.addRecord(records.empty() ? added : records[0], error) || !book.save(error)) __builtin_trap();
    }
    auto grown = platform::FileSystem::readFile(path);
    if (!grown || grown->compare(0, document.size(), document) != 0) __builtin_trap();
    {
        platform::VCardFileAddressBook book(path);
        if (!book.copyAllPeople(records, error) || records.size() != cards + 1) __builtin_trap();
        if (!book.removeRecord(records.back(), error) || !book.save(error)) __builtin_trap();
    }
    auto shrunk = platform::FileSystem::readFile(path);
    const bool lineEndAdded = !document.empty() && document.back() != '\n';
    if (!shrunk || *shrunk != std::string(document) + (lineEndAdded ? "\r\n" : "")) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const auto chunks = platform::VCard::split(document, reason);
    size_t cards = 0;
    if (chunks) {
        std::string joined;
        for (const auto& chunk : *chunks) {
            joined += chunk.text;
            if (!chunk.isCard) continue;
            ++cards;
            checkCard(chunk.text);
        }
        if (joined != document) __builtin_trap();
    } else {
        if (reason.empty()) __builtin_trap();
        checkCard(document); // a single card is read whatever surrounds it
    }
    checkFileBook(document, chunks.has_value(), cards);
    return 0;
}
