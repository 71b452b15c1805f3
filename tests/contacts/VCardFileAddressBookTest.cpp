// The vCard file store: what it writes reads back in an independent reader (python3-vobject)
// with every label and escaped value intact; what other programs wrote survives byte for
// byte; a file it cannot read is never touched; and saving replaces the file atomically.

#include "platform/contacts/VCard.h"
#include "platform/contacts/VCardFileAddressBook.h"
#include "platform/foundation/FileSystem.h"
#include "tests/contacts/VobjectReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = TOLLYWUMP_SOURCE_DIR "/tests/contacts/fixtures";

// Reads raw bytes, line ends included, so comparisons see CR LF and NUL bytes exactly as they are
// on disk.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs python3-vobject through the header's reader and gets its cards as JSON, or null and a test
// failure when it cannot read the file.
nlohmann::json readWithVobject(const fs::path& path) { return contactstest::readWithVobject(path.string()); }

// GLib returns a newly allocated hex digest, copied here and freed; the vobject reader's
// photo_sha256 must equal it.
std::string sha256(const std::string& bytes) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string result = hex;
    g_free(hex);
    return result;
}

// An organization entry with every kind of value, each carrying what vCard must escape.
AddressBookRecord hostileOrganization() {
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    // The organization mixes a semicolon, comma, backslash, quotes, a non-ASCII letter and a
    // newline. vCard must escape each of these or carry it as UTF-8.
    record.organization = "Tollywump; Pizza, Ltd\\ \"Ω\"\nSecond line";
    record.phoneNumbers = {{"Sales", "+1 555 0100"}, {"work fax", "+1 555 0199"}, {"Line;1,\nnext", "+1 (555) 01;02,03"}};
    record.emailAddresses = {{"work", "hello@tollywump.example"}, {"odd;label", "a;b,c@tollywump.example"}};
    record.addresses = {{"Shop", {{"Street", "1 Loopback; Lane\nFlat 2"}, {"City", "Local,host"}, {"State", "CA"},
                                  {"ZIP", "94000"}, {"Country", "USA"}, {"CountryCode", "us"}}}};
    record.urls = {{"home", "http://127.0.0.1/landing?a=1;b=2,3"}};
    record.note = "Pizza with sound effects.\nSecond line; with a, comma and a \\ backslash";
    std::string picture("\x89PNG\r\n\x1a\n", 8);
    // Because 7 is odd, i * 7 % 256 runs through all 256 byte values in each block of 256, NUL and
    // high bytes included, after the eight-byte header.
    for (int i = 0; i < 5000; ++i) picture += char(i * 7 % 256);
    record.imageData = picture;
    return record;
}

class VCardFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name give each test its own directory, and removing it first
        // clears anything left by an earlier crashed run.
        directory = fs::temp_directory_path() / ("tollywump-vcf-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        path = directory / "contacts.vcf";
    }
    void TearDown() override {
        FileSystem::setAtomicWriteHookForTesting(nullptr);
        fs::remove_all(directory);
    }

    // Each call opens a fresh book, so the add reads the file as it now stands and save writes it
    // back.
    bool add(const AddressBookRecord& record, Error& error) {
        VCardFileAddressBook book(path.string());
        return book.addRecord(record, error) && book.save(error);
    }
    // Also opens a fresh book, so the records come from disk. A failed read is reported, but the
    // test goes on with whatever was returned.
    std::vector<AddressBookRecord> records() {
        VCardFileAddressBook book(path.string());
        std::vector<AddressBookRecord> result;
        Error error;
        EXPECT_TRUE(book.copyAllPeople(result, error)) << error.localizedDescription().value_or("");
        return result;
    }

    fs::path directory;
    fs::path path;
};

TEST_F(VCardFileStoreTest, AnEntryReadsBackInAnIndependentReaderWithEveryLabelAndValue) {
    AddressBookRecord record = hostileOrganization();
    Error error;
    ASSERT_TRUE(add(record, error)) << error.localizedDescription().value_or("");

    auto cards = readWithVobject(path);
    ASSERT_TRUE(cards.is_array() && cards.size() == 1) << cards.dump();
    const auto& card = cards[0];
    EXPECT_EQ(card["org"], *record.organization);
    // An organization card has no person's name, so its FN repeats the organization and X-ABShowAs
    // marks it as a company.
    EXPECT_EQ(card["fn"], *record.organization);
    EXPECT_EQ(card["showas"], "COMPANY");
    using Labelled = std::vector<std::pair<std::string, std::string>>;
    auto labelled = [](const nlohmann::json& values) {
        Labelled result;
        // Each entry arrives as [label, value, types], and only the first two are compared here.
        for (const auto& value : values) result.emplace_back(value[0], value[1]);
        return result;
    };
    EXPECT_EQ(labelled(card["tel"]), (Labelled{{"Sales", "+1 555 0100"}, {"work fax", "+1 555 0199"},
                                                {"Line;1,\nnext", "+1 (555) 01;02,03"}}));
    // The label "work fax" is also written as the standard TYPE values FAX and WORK, for readers
    // that ignore labels.
    EXPECT_EQ(card["tel"][1][2], nlohmann::json({"FAX", "WORK"})) << "the standard TYPE where the label names one";
    EXPECT_EQ(labelled(card["email"]),
              (Labelled{{"work", "hello@tollywump.example"}, {"odd;label", "a;b,c@tollywump.example"}}));
    EXPECT_EQ(labelled(card["url"]), (Labelled{{"home", "http://127.0.0.1/landing?a=1;b=2,3"}}));
    ASSERT_EQ(card["adr"].size(), 1u);
    EXPECT_EQ(card["adr"][0][0], "Shop");
    // Address parts come back under vobject's names: State becomes region and ZIP becomes code.
    // The country code comes back as a separate third element.
    EXPECT_EQ(card["adr"][0][1], (nlohmann::json{{"street", "1 Loopback; Lane\nFlat 2"}, {"city", "Local,host"},
                                                 {"region", "CA"}, {"code", "94000"}, {"country", "USA"}}));
    EXPECT_EQ(card["adr"][0][2], "us");
    EXPECT_EQ(card["note"], *record.note);
    EXPECT_EQ(card["photo_sha256"], sha256(*record.imageData));

    // Our own reader agrees, field for field.
    auto readBack = records();
    ASSERT_EQ(readBack.size(), 1u);
    // The store assigns the identifier when it writes, so it is copied over before the whole
    // record is compared.
    record.identifier = readBack[0].identifier;
    EXPECT_EQ(readBack[0], record);
}

TEST_F(VCardFileStoreTest, LongLinesAreFoldedWithoutSplittingACharacter) {
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    // Cyrillic, Japanese and emoji take two, three and four octets per character, and each of the
    // 120 semicolons becomes two octets once escaped. Folds must therefore fall between characters
    // of every width.
    record.organization = "Пиццерия Толливамп " + std::string(40, 'x') + " 東京ピザ店 🍕🍕🍕 " + std::string(120, ';');
    record.note = std::string(500, 'n');
    Error error;
    ASSERT_TRUE(add(record, error));
    std::string text = readBytes(path);
    size_t start = 0;
    // Walks the physical lines. Each must end in CR LF, fit in kFoldOctets, and be valid UTF-8 on
    // its own, which it is not if a fold cut a multi-octet character.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
        std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), VCard::kFoldOctets) << line;
        EXPECT_TRUE(g_utf8_validate(line.data(), gssize(line.size()), nullptr)) << "a fold split a character: " << line;
        start = end + 2;
    }
    auto cards = readWithVobject(path);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["org"], *record.organization);
    EXPECT_EQ(cards[0]["note"], *record.note);
}

TEST_F(VCardFileStoreTest, OtherProgramsEntriesSurviveByteForByte) {
    const std::string foreign = readBytes(kFixtures + "/foreign.vcf");
    ASSERT_FALSE(foreign.empty());
    fs::copy_file(kFixtures + "/foreign.vcf", path);

    // What the store makes of them: one person, one organization, one card of another age.
    auto before = records();
    // The fixture holds three cards. The middle one is counted, but its fields are not checked
    // here.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].kind, RecordKind::Person);
    EXPECT_EQ(before[0].organization, "Tollywump Pizza");
    EXPECT_EQ(before[0].lastName, "Lovelace");
    EXPECT_EQ(before[2].kind, RecordKind::Organization);
    EXPECT_EQ(before[2].organization, "Other Org");

    AddressBookRecord ours;
    ours.kind = RecordKind::Organization;
    ours.organization = "Tollywump Pizza";
    ours.phoneNumbers = {{"Sales", "+1 555 0100"}};
    Error error;
    ASSERT_TRUE(add(ours, error)) << error.localizedDescription().value_or("");
    std::string after = readBytes(path);
    // The last card had no line end; the store adds one before its own card.
    ASSERT_EQ(after.substr(0, foreign.size() + 2), foreign + "\r\n");
    // "BEGIN:VCARD\r\n" is 13 octets, so the new card follows straight after the added line end.
    EXPECT_EQ(after.substr(foreign.size() + 2, 13), "BEGIN:VCARD\r\n");
    auto cards = readWithVobject(path);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[3]["org"], "Tollywump Pizza");

    // Removing ours gives the other program's bytes back.
    {
        VCardFileAddressBook book(path.string());
        std::vector<AddressBookRecord> all;
        ASSERT_TRUE(book.copyAllPeople(all, error));
        ASSERT_EQ(all.size(), 4u);
        ASSERT_TRUE(book.removeRecord(all[3], error));
        ASSERT_TRUE(book.save(error));
    }
    // The line end added before our card stays after the card is removed. Everything else matches
    // the fixture exactly.
    EXPECT_EQ(readBytes(path), foreign + "\r\n");
}

TEST_F(VCardFileStoreTest, AFileItCannotReadIsLeftUntouchedAndTheAddFails) {
    struct Case {
        const char* name;
        std::string contents;
        const char* reason;
    };
    // Each case is unreadable in a different way, and its reason text must appear in the error's
    // description.
    const Case cases[] = {
        {"a card that never ends", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut off\r\n", "never ends"},
        {"an end without a beginning", "FN:Stray\r\nEND:VCARD\r\n", "never began"},
        {"a NUL byte", std::string("BEGIN:VCARD\r\nFN:A\0B\r\nEND:VCARD\r\n", 30), "NUL"},
    };
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    record.organization = "Tollywump Pizza";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.contents; }
        // The modification time, taken right after writing, shows whether the store touched the
        // file at all, even if it wrote back the same bytes.
        auto modified = fs::last_write_time(path);
        VCardFileAddressBook book(path.string());
        Error error;
        std::vector<AddressBookRecord> all;
        EXPECT_FALSE(book.copyAllPeople(all, error));
        // Once the file cannot be read, adding and saving fail too, with an error in the address
        // book's domain.
        EXPECT_FALSE(book.addRecord(record, error));
        EXPECT_EQ(error.domain, AddressBook::kErrorDomain);
        EXPECT_NE(error.localizedDescription().value_or("").find(c.reason), std::string::npos)
            << error.localizedDescription().value_or("");
        EXPECT_FALSE(book.save(error));
        EXPECT_EQ(readBytes(path), c.contents);
        EXPECT_EQ(fs::last_write_time(path), modified);
    }
    // A directory where the file should be.
    fs::remove(path);
    // With a directory at the file's path, the add fails and the directory is left as it was.
    fs::create_directory(path);
    Error error;
    EXPECT_FALSE(add(record, error));
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(VCardFileStoreTest, SavingReplacesTheFileAtOnceNeverHalfWritten) {
    fs::copy_file(kFixtures + "/foreign.vcf", path);
    const std::string original = readBytes(path);
    std::string seenDuringWrite, temporaryContents;
    // The hook receives the temporary's path after the new contents are written there and before
    // the temporary replaces the file. It can therefore capture both at that moment.
    FileSystem::setAtomicWriteHookForTesting([&](const std::string& temporary) {
        seenDuringWrite = readBytes(path);
        temporaryContents = readBytes(temporary);
    });
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    record.organization = "Tollywump Pizza";
    Error error;
    ASSERT_TRUE(add(record, error));
    EXPECT_EQ(seenDuringWrite, original) << "the old file stays whole until the new one is complete";
    EXPECT_EQ(temporaryContents, readBytes(path));
    // Only contacts.vcf remains in the directory, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(VCardFileStoreTest, ANewAddressBookIsReadableByTheUserAlone) {
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    record.organization = "Tollywump Pizza";
    Error error;
    ASSERT_TRUE(add(record, error));
    // Masking with perms::all drops everything but the permission bits. Only owner read and write
    // may remain, that is 0600.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(VCardFileStoreTest, TenThousandNumbersAndABigPictureComeThroughWhole) {
    AddressBookRecord record;
    record.kind = RecordKind::Organization;
    record.organization = "Tollywump Pizza";
    for (int i = 0; i < 10000; ++i) record.phoneNumbers.push_back({"Line " + std::to_string(i), "+1 555 " + std::to_string(i)});
    std::string picture("\xff\xd8\xff\xe0", 4);
    // 3 << 20 is 3,145,728 bytes: the four given bytes followed by 'j' padding.
    picture.resize(3 << 20, 'j');
    record.imageData = picture;
    Error error;
    ASSERT_TRUE(add(record, error));
    auto cards = readWithVobject(path);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0]["tel"].size(), 10000u);
    EXPECT_EQ(cards[0]["tel"][9999][0], "Line 9999");
    EXPECT_EQ(cards[0]["photo_bytes"], picture.size());
    EXPECT_EQ(cards[0]["photo_sha256"], sha256(picture));
}

} // namespace
