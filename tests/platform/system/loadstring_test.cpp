// Loading string-table texts, and the engine's messages built from them.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

namespace {

TEST(LoadString, CopiesTheTextCutToTheBuffer)
{
    char buffer[300];
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, sizeof buffer, buffer), 23);
    EXPECT_STREQ(buffer, "Can not allocate memory");
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 8, buffer), 7);
    EXPECT_STREQ(buffer, "Can not");
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 1, buffer), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "old");
    EXPECT_EQ(WinLoadString(0, 0, 0xFFFFFF, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 0, buffer), 0);
}

TEST(Messages, TextWithTheNameAppendedAndCutToTheBuffer)
{
    setMessage(IDS_ZERO_LENGTH, "/tmp/x.txt");
    EXPECT_STREQ(messageText, "Zero length file: /tmp/x.txt");
    setMessage(IDS_READ_FAILED, "/tmp/x.txt");
    EXPECT_STREQ(messageText, "Error occurred while reading the file: /tmp/x.txt");
    // The system's reason follows the name; a long name is cut, the reason never.
    setMessageWithReason(IDS_OPEN_FAILED, "/x/y", "Permission denied");
    EXPECT_STREQ(messageText, "Failed to open file: /x/y (Permission denied)");
    setMessageWithReason(IDS_OPEN_FAILED, "/x/y", nullptr);
    EXPECT_STREQ(messageText, "Failed to open file: /x/y");
    std::string longReasonName = "/" + std::string(1000, 'r');
    setMessageWithReason(IDS_OPEN_FAILED, longReasonName.c_str(), "Is a directory");
    EXPECT_EQ(std::strlen(messageText), sizeof messageText - 1);
    EXPECT_EQ(std::string(messageText).substr(sizeof messageText - 1 - 21), "rrrr (Is a directory)");
    std::string longName = "/" + std::string(1000, 'n');
    setMessage(IDS_OPEN_FAILED, longName.c_str());
    EXPECT_EQ(std::strlen(messageText), sizeof messageText - 1);
    // A name is never cut inside a UTF-8 character.
    char small[24];
    formatMessage(small, sizeof small, IDS_OPEN_FAILED, "\xC3\xA4\xC3\xA4");
    EXPECT_STREQ(small, "Failed to open file: \xC3\xA4");
}

TEST(Messages, NamesAreShownWithTheirControlBytesEscaped)
{
    struct Case {
        const char *name, *shown;
    } cases[] = {
        {"/tmp/plain name.txt", "/tmp/plain name.txt"},
        {"/tmp/a\\b.txt", "/tmp/a\\b.txt"}, // a backslash before b stays single
        {"/tmp/x\\ny", "/tmp/x\\\\ny"},     // backslash and n: not a line feed
        {"/tmp/a\nb", "/tmp/a\\nb"},        // a line feed
        {"\\\\", "\\\\\\"},                 // the first could start "\\", the last nothing
        {"a\\\n", "a\\\\\\n"},              // a backslash before an escaped byte
        {"tab\tcr\r", "tab\\tcr\\r"},
        {"\x1B[31mred", "\\e[31mred"},
        {"bell\x07" "del\x7F", "bell\\x07del\\x7F"},
        {"caf\xE9.txt", "caf\\xE9.txt"},                          // not UTF-8: the byte
        {"\xC3\xA4\xE6\x97\xA5.txt", "\xC3\xA4\xE6\x97\xA5.txt"}, // UTF-8 stays as it is
        {"c1\xC2\x9B", "c1\\xC2\\x9B"},                           // U+009B, a C1 control
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},                         // U+00A0 is no control
        {"cut\xE6\x97", "cut\\xE6\\x97"},                         // a sequence cut short
    };
    for (const Case &c : cases) {
        char shown[100];
        BOOL whole = FALSE;
        EXPECT_EQ(escapeName(shown, sizeof shown, c.name, &whole), std::strlen(c.shown)) << c.shown;
        EXPECT_STREQ(shown, c.shown);
        EXPECT_TRUE(whole) << c.shown;
        // Messages and labels show names the same way.
        setMessage(IDS_CANNOT_FIND, c.name);
        EXPECT_EQ(std::string(messageText), std::string("Can not find: ") + c.shown);
    }
    // A cut never splits an escape: "\e" does not fit in the 2 bytes left.
    char small[3];
    BOOL whole = TRUE;
    EXPECT_EQ(escapeName(small, sizeof small, "a\x1B", &whole), 1u);
    EXPECT_STREQ(small, "a");
    EXPECT_FALSE(whole);
    char tiny[24];
    formatMessage(tiny, sizeof tiny, IDS_OPEN_FAILED, "\n\n");
    EXPECT_STREQ(tiny, "Failed to open file: \\n"); // 21 + 2 bytes and the NUL
}

TEST(Messages, TextsSayWhatHappened)
{
    setMessage(IDS_FILES_TOO_LARGE, nullptr);
    EXPECT_STREQ(messageText, "File A and File B together are too large to compare");
    setMessage(IDS_FILE_CHANGED, "/tmp/x");
    EXPECT_STREQ(messageText, "The file changed while it was being read: /tmp/x");
    setMessageWithReason(IDS_CANNOT_ACCESS, "/tmp/x", "Permission denied");
    EXPECT_STREQ(messageText, "Can not access: /tmp/x (Permission denied)");
}

} // namespace
