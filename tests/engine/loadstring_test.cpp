// Loading string-table texts, and the engine's messages built from them.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

namespace {

// Each call reuses one buffer, so every check must come before the next call overwrites it. The
// size passed counts the terminator, while the returned length does not.
TEST(LoadString, CopiesTheTextCutToTheBuffer)
{
    char buffer[300];
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, sizeof buffer, buffer), 23);
    EXPECT_STREQ(buffer, "Can not allocate memory");
    // Eight bytes hold seven characters and the terminator, so the text ends after "Can not".
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 8, buffer), 7);
    EXPECT_STREQ(buffer, "Can not");
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 1, buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The previous call left the buffer empty; without this old text, the check after the unknown
    // id would pass even if nothing were written.
    std::strcpy(buffer, "old");
    EXPECT_EQ(WinLoadString(0, 0, 0xFFFFFF, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(WinLoadString(0, 0, IDS_NO_MEMORY, 0, buffer), 0);
}

TEST(Messages, TextWithTheNameAppendedAndCutToTheBuffer)
{
    // The result lands in the shared messageText, which the next call replaces.
    setMessage(IDS_ZERO_LENGTH, "/tmp/x.txt");
    EXPECT_STREQ(messageText, "Zero length file: /tmp/x.txt");
    setMessage(IDS_READ_FAILED, "/tmp/x.txt");
    EXPECT_STREQ(messageText, "Error occurred while reading the file: /tmp/x.txt");
    // The system's reason follows the name; a long name is cut, the reason never.
    setMessageWithReason(IDS_OPEN_FAILED, "/x/y", "Permission denied");
    EXPECT_STREQ(messageText, "Failed to open file: /x/y (Permission denied)");
    // With a null reason the parentheses disappear too.
    setMessageWithReason(IDS_OPEN_FAILED, "/x/y", nullptr);
    EXPECT_STREQ(messageText, "Failed to open file: /x/y");
    std::string longReasonName = "/" + std::string(1000, 'r');
    setMessageWithReason(IDS_OPEN_FAILED, longReasonName.c_str(), "Is a directory");
    EXPECT_EQ(std::strlen(messageText), sizeof messageText - 1);
    // The last 21 characters are four from the name plus the 17 of " (Is a directory)".
    EXPECT_EQ(std::string(messageText).substr(sizeof messageText - 1 - 21), "rrrr (Is a directory)");
    std::string longName = "/" + std::string(1000, 'n');
    setMessage(IDS_OPEN_FAILED, longName.c_str());
    EXPECT_EQ(std::strlen(messageText), sizeof messageText - 1);
    // A name is never cut inside a UTF-8 character.
    char small[24];
    // The fixed text takes 21 of the 23 usable bytes, leaving room for exactly one two-byte
    // character.
    formatMessage(small, sizeof small, IDS_OPEN_FAILED, "\xC3\xA4\xC3\xA4");
    EXPECT_STREQ(small, "Failed to open file: \xC3\xA4");
}

} // namespace
