// The Settings record: layout, defaults, and the trip through the profile.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "engine/settings.h"
#include "platform/system/prf.h"
#include "testkit.h"

namespace {

// Gives each test its own configuration directory, so a stored entry goes there and not into the
// user's profile, and no test sees what another stored.
class SettingsTest : public ::testing::Test {
  protected:
    TempDir config;
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
};

TEST(SettingsRecord, DefaultsAreTheBuiltInOptions)
{
    Settings record;
    // A byte pattern no default has, so a field that defaultSettings left out would keep 0x55 and
    // fail below.
    std::memset(&record, 0x55, sizeof record);
    defaultSettings(&record);
    const LONG colours[8] = {1, 11, 12, 13, -1, 6, 2, -2};
    for (int slot = 0; slot < 8; slot++) {
        EXPECT_EQ(record.colour[slot], colours[slot]) << "slot " << slot;
        EXPECT_EQ(defaultColour[slot], colours[slot]) << "slot " << slot;
    }
    EXPECT_EQ(record.ignoreLeadingBlanks, 0);
    EXPECT_EQ(record.ignoreTrailingBlanks, 0);
    EXPECT_EQ(record.ignoreAllBlanks, 1);
    EXPECT_EQ(record.interleaveUnmatched, 0);
    EXPECT_EQ(record.fontPointSize, 0);
    EXPECT_EQ(record.fontSelection, 0);
    EXPECT_EQ(record.caseSensitive, 1);
    EXPECT_EQ(record.tabWidth, 4);
    EXPECT_EQ(record.showLineNumbers, 0);
    EXPECT_EQ(record.reserved1, 0);
    EXPECT_EQ(record.reserved2, 0);
    for (char c : record.fontFaceName) EXPECT_EQ(c, 0);
    // The process-wide record starts with the same bytes.
    EXPECT_EQ(std::memcmp(&settings, &record, sizeof record), 0);
}

// Pins the stored layout: 0x01020304 at offset 108 must lie as 04 03 02 01, so byte 108 is 0x04
// and byte 111 is 0x01.
TEST(SettingsRecord, BytesAreLittleEndianAtTheirOffsets)
{
    Settings record;
    defaultSettings(&record);
    record.tabWidth = 0x01020304;
    record.caseSensitive = 0x0A0B;
    const unsigned char *bytes = (const unsigned char *)&record;
    EXPECT_EQ(bytes[108], 0x04);
    EXPECT_EQ(bytes[111], 0x01);
    EXPECT_EQ(bytes[104], 0x0B);
    EXPECT_EQ(bytes[105], 0x0A);
    EXPECT_EQ(bytes[16], 0xFF); // colour[4] = -1
    EXPECT_EQ(bytes[0], 0x01);
}

TEST_F(SettingsTest, NoEntryKeepsEveryDefault)
{
    Settings record;
    defaultSettings(&record);
    EXPECT_EQ(loadSettings(&record), 0u);
    Settings expected;
    defaultSettings(&expected);
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

TEST_F(SettingsTest, StoreThenLoadGivesTheSameBytes)
{
    Settings record;
    defaultSettings(&record);
    record.colour[3] = 9;
    record.ignoreLeadingBlanks = 1;
    // The largest width a load keeps; 512 already falls back to 4.
    record.tabWidth = 511;
    record.reserved1 = 0x1234; // an older entry's reserved values survive
    record.reserved2 = 0xBEEF;
    std::strcpy(record.fontFaceName, "Courier");
    ASSERT_TRUE(storeSettings(&record));
    Settings loaded;
    defaultSettings(&loaded);
    EXPECT_EQ(loadSettings(&loaded), 116u);
    EXPECT_EQ(std::memcmp(&record, &loaded, sizeof record), 0);
}

TEST_F(SettingsTest, ReservedFieldsStayZeroThroughACycleFromDefaults)
{
    Settings record;
    defaultSettings(&record);
    ASSERT_TRUE(storeSettings(&record));
    Settings loaded;
    // Garbage first, so the zeros checked below must come from defaultSettings or the stored
    // entry, not from fresh memory.
    std::memset(&loaded, 0x77, sizeof loaded);
    defaultSettings(&loaded);
    loadSettings(&loaded);
    EXPECT_EQ(loaded.reserved1, 0);
    EXPECT_EQ(loaded.reserved2, 0);
}

TEST_F(SettingsTest, ShortEntryOverlaysOnlyTheStart)
{
    LONG colours[8] = {2, 3, 4, 5, 8, 9, 10, 14}; // exactly 32 bytes
    // Eight LONGs of 4 bytes cover just the colour array, so the load must leave the 84 bytes from
    // offset 32 to 115 at their defaults.
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Velk", "Options", colours, sizeof colours));
    Settings record;
    defaultSettings(&record);
    EXPECT_EQ(loadSettings(&record), 32u);
    for (int slot = 0; slot < 8; slot++) EXPECT_EQ(record.colour[slot], colours[slot]);
    Settings expected;
    defaultSettings(&expected);
    EXPECT_EQ(std::memcmp((char *)&record + 32, (char *)&expected + 32, 116 - 32), 0);
}

TEST_F(SettingsTest, LongEntryGivesOnly116Bytes)
{
    unsigned char stored[200];
    Settings record;
    defaultSettings(&record);
    record.colour[2] = 14;
    record.tabWidth = 8;
    record.reserved2 = 0x4242;
    std::memcpy(stored, &record, 116);
    // Bytes 116 to 199 hold their own index, none of which is 0xEE (238), so any that spilled over
    // would change the guard.
    for (int i = 116; i < 200; i++) stored[i] = (unsigned char)i;
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Velk", "Options", stored, sizeof stored));
    // The guard is 200 - 116 = 84 bytes, as long as the part of the entry that has no place in the
    // record.
    struct {
        Settings record;
        unsigned char after[84];
    } guarded;
    std::memset(guarded.after, 0xEE, sizeof guarded.after);
    defaultSettings(&guarded.record);
    EXPECT_EQ(loadSettings(&guarded.record), 116u);
    EXPECT_EQ(std::memcmp(&guarded.record, stored, 116), 0);
    for (unsigned char c : guarded.after) EXPECT_EQ(c, 0xEE);
}

TEST_F(SettingsTest, ShorterFaceNameKeepsTheOldTail)
{
    Settings record;
    defaultSettings(&record);
    std::strcpy(record.fontFaceName, "Helvetica Bold");
    ASSERT_TRUE(storeSettings(&record));
    // The window folds a shorter face name in: only the name and its NUL.
    std::memcpy(record.fontFaceName, "Mono", 5);
    ASSERT_TRUE(storeSettings(&record));
    Settings loaded;
    defaultSettings(&loaded);
    loadSettings(&loaded);
    EXPECT_STREQ(loaded.fontFaceName, "Mono");
    // "Mono" and its NUL overwrite bytes 0 to 4; bytes 5 to 14 keep "tica Bold" and its NUL, 10
    // bytes. The tail survives because the whole array is stored, not just the string.
    EXPECT_EQ(std::memcmp(loaded.fontFaceName + 5, "tica Bold", 10), 0);
}

TEST_F(SettingsTest, UnusableStoredValuesFallBackToTheirDefaults)
{
    Settings stored;
    defaultSettings(&stored);
    const LONG colours[8] = {0, 7, 16, -3, 15, -2, 8, 123456};
    std::memcpy(stored.colour, colours, sizeof colours);
    stored.ignoreLeadingBlanks = 1; // usable: kept
    // A flag is usable only as 0 or 1; 2 and 0xFFFF both come back as the default 1.
    stored.ignoreAllBlanks = 2;
    stored.caseSensitive = 0xFFFF;
    stored.showLineNumbers = 1;
    stored.tabWidth = 512;
    stored.reserved1 = 77;
    // Fills the array without a NUL, so it is no valid string. The load empties the name by its
    // first byte, and the F at index 1 is still there.
    std::memset(stored.fontFaceName, 'F', sizeof stored.fontFaceName);
    ASSERT_TRUE(storeSettings(&stored));
    Settings loaded;
    defaultSettings(&loaded);
    loadSettings(&loaded);
    // Colours stay as stored (they are painted in the slot's default).
    for (int slot = 0; slot < 8; slot++) EXPECT_EQ(loaded.colour[slot], colours[slot]) << "slot " << slot;
    EXPECT_EQ(loaded.ignoreLeadingBlanks, 1);
    EXPECT_EQ(loaded.ignoreAllBlanks, 1);
    EXPECT_EQ(loaded.caseSensitive, 1);
    EXPECT_EQ(loaded.showLineNumbers, 1);
    EXPECT_EQ(loaded.tabWidth, 4);
    EXPECT_EQ(loaded.reserved1, 77);
    EXPECT_STREQ(loaded.fontFaceName, "");
    EXPECT_EQ(loaded.fontFaceName[1], 'F');
    // -1 is just below the range and gives 4; 0 and 511 are its two ends and are kept.
    for (LONG width : {-1, 0, 511}) {
        stored.tabWidth = width;
        ASSERT_TRUE(storeSettings(&stored));
        loadSettings(&loaded);
        EXPECT_EQ(loaded.tabWidth, width < 0 ? 4 : width);
    }
}

TEST_F(SettingsTest, ColoursThatAreNoneOfTheSixteenSurviveALoadAndASaveByteForByte)
{
    Settings stored;
    defaultSettings(&stored);
    const LONG colours[8] = {0, 7, 16, -3, 15, 0x7FFFFFFF, 8, (LONG)0x80000000};
    std::memcpy(stored.colour, colours, sizeof colours);
    unsigned char written[SETTINGS_SIZE];
    std::memcpy(written, &stored, sizeof written);
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Velk", "Options", written, sizeof written));
    // slotColour is given only a slot and takes the colour from the shared record, so this test
    // has to load into that one.
    defaultSettings(&settings);
    EXPECT_EQ(loadSettings(&settings), (ULONG)SETTINGS_SIZE);
    ASSERT_TRUE(storeSettings(&settings));
    // Room for eight bytes more than the record, so an entry that grew would show in size.
    unsigned char read[SETTINGS_SIZE + 8];
    ULONG size = sizeof read;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Velk", "Options", read, &size));
    ASSERT_EQ(size, (ULONG)SETTINGS_SIZE);
    EXPECT_EQ(std::memcmp(read, written, SETTINGS_SIZE), 0);
    // Each is painted in its slot's default colour; the usable ones as they are.
    const LONG painted[8] = {1, 11, 12, 13, 15, 6, 8, -2};
    // Slot 0 holds 0, which is not usable, and gets its default 1; slot 4 holds 15 and keeps it;
    // slot 7 holds the smallest LONG and gets -2.
    for (int slot = 0; slot < 8; slot++) {
        EXPECT_EQ(slotColour(slot), painted[slot]) << "slot " << slot;
        EXPECT_EQ(paintColour(colours[slot], slot), painted[slot]) << "slot " << slot;
    }
    // Edges of the accepted values: -2 to -1, 1 to 6 and 8 to 15, sixteen in all; 0 and 7 are the
    // gaps between them.
    for (LONG value : {-2, -1, 1, 6, 8, 15}) EXPECT_TRUE(isSlotColour(value)) << value;
    for (LONG value : {-3, 0, 7, 16}) EXPECT_FALSE(isSlotColour(value)) << value;
    // Puts the shared record back, as DefaultsAreTheBuiltInOptions compares it with the defaults
    // and may run later.
    defaultSettings(&settings);
}

TEST(SettingsRecord, ToggleFlipsTheLowestBit)
{
    USHORT flag = 0;
    toggleSettingsFlag(&flag);
    EXPECT_EQ(readSettingsFlag(&flag), 1);
    toggleSettingsFlag(&flag);
    EXPECT_EQ(readSettingsFlag(&flag), 0);
}

} // namespace
