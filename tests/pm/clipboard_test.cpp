// The clipboard's text format: Velk's bytes come back exactly; desktop text
// arrives as UTF-8; the desktop sees Velk's text decoded.
#include "pmtest_util.h"
#include "platform/system/dos.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

char *blockWith(const std::string &text)
{
    PVOID block = nullptr;
    EXPECT_EQ(DosAllocMem(&block, (ULONG)text.size() + 1, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              0u);
    std::memcpy(block, text.c_str(), text.size() + 1);
    return (char *)block;
}

std::string clipboardText()
{
    EXPECT_TRUE(WinOpenClipbrd(testHab));
    const char *text = (const char *)WinQueryClipbrdData(testHab, CF_TEXT);
    std::string out = text ? text : "<none>";
    WinCloseClipbrd(testHab);
    return out;
}

TEST(Clipboard, VelkTextRoundTripsByteForByte)
{
    const std::string text = "abc\r\nd\te\xB3\xFF\x80 caf\xC3\xA9\nlast";
    ASSERT_TRUE(WinOpenClipbrd(testHab));
    EXPECT_FALSE(WinOpenClipbrd(testHab)); // already open
    ASSERT_TRUE(WinSetClipbrdData(testHab, (LHANDLE)blockWith(text), CF_TEXT, CFI_POINTER));
    WinCloseClipbrd(testHab);
    ULONG info = 0;
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(testHab, CF_TEXT, &info));
    EXPECT_EQ(clipboardText(), text);
    // The desktop sees the same text as characters.
    QString desktop = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("abc\r\nd\te\u2502")));
    EXPECT_TRUE(desktop.endsWith(QStringLiteral(" caf\u00E9\nlast")));
}

TEST(Clipboard, DesktopTextArrivesAsUtf8)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("h\u00E9llo\nw\u2502rld"));
    EXPECT_EQ(clipboardText(), "h\xC3\xA9llo\nw\xE2\x94\x82rld");
}

TEST(Clipboard, EmptyClipboardHasNoText)
{
    QGuiApplication::clipboard()->clear();
    ULONG info = 0;
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(testHab, CF_TEXT, &info));
    EXPECT_EQ(clipboardText(), "<none>");
}

// While Velk holds the clipboard open, the text it was handed stays where
// it is and stays the same, even if it is asked for again.
TEST(Clipboard, TextStaysValidUntilTheClipboardCloses)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("first"));
    ASSERT_TRUE(WinOpenClipbrd(testHab));
    const char *text = (const char *)WinQueryClipbrdData(testHab, CF_TEXT);
    ASSERT_NE(text, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("second"));
    const char *again = (const char *)WinQueryClipbrdData(testHab, CF_TEXT);
    EXPECT_EQ(again, text);
    EXPECT_STREQ(text, "first");
    WinCloseClipbrd(testHab);
    EXPECT_EQ(clipboardText(), "second");
}

TEST(Clipboard, ClosedClipboardTakesNothing)
{
    char *block = blockWith("x");
    EXPECT_FALSE(WinSetClipbrdData(testHab, (LHANDLE)block, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(testHab, CF_TEXT), 0u);
    EXPECT_EQ(DosFreeMem(block), 0u); // still the caller's
}

} // namespace
