// Finding a text: the matching of one line (case, folded letters, tabs,
// offsets), the search through each view forwards and backwards with its
// wrap, the notes of the Find dialog, the cursor moved and the page centred,
// the found text drawn on a band that reads on every slot colour, the keys,
// and the search in steps: the window thread gets control back between
// them, the outcome is that of one whole search, and a newer search or
// comparison cancels it.
#include "tests/window/clientfixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/find.h"
#include "window/window.h"

namespace {

// ---------------------------------------------------------------------------
// Matching one line

struct MatchCase {
    const char *line, *text;
    bool matchCase;
    LONG from;       // forward: first offset; backward: matches start before it
    LONG first;      // findFirstMatch, -1 none
    LONG lastBefore; // findLastMatch with `from` as the limit
};

TEST(FindText, MatchesBytesWithAndWithoutCase)
{
    const MatchCase cases[] = {
        {"abc needle xyz", "needle", true, 0, 4, -1},
        {"abc needle xyz", "needle", true, 5, -1, 4},
        {"abc Needle xyz", "needle", true, 0, -1, -1},
        {"abc NeEdLe xyz", "needle", false, 0, 4, -1},
        {"needle needle", "needle", false, 1, 7, 0},  // the next after the first; the one before 1
        {"needle needle", "needle", false, 0, 0, -1}, // nothing starts before 0
        {"aaa", "aa", true, 1, 1, 0},                 // overlapping places
        {"a\tb", "a\tb", true, 0, 0, -1},             // a tab matches a tab, not blanks
        {"a    b", "a\tb", false, 0, -1, -1},
        {"x\xC3\x84rger", "\xC3\xA4rger", false, 0, 1, -1}, // Ä and ä
        {"x\xC3\x84rger", "\xC3\xA4rger", true, 0, -1, -1},
        {"\xCE\xA3\xCE\xB9", "\xCF\x83\xCE\x99", false, 0, 0, -1}, // Greek: Σι and σΙ
        {"\xD0\x94\xD0\x80", "\xD0\xB4\xD1\x90", false, 0, 0, -1}, // Cyrillic: ДЀ and дѐ
        {"2\xC3\x97"
         "3",
         "2\xC3\xB7"
         "3",
         false, 0, -1, -1},                  // × is no letter: not ÷
        {"ab", "abc", false, 0, -1, -1},     // text longer than the line
        {"xyz", "", false, 0, -1, -1},       // an empty text matches nothing
        {"\xE9t\xE9", "t", false, 0, 1, -1}, // bytes that are no UTF-8 stand alone
    };
    for (const MatchCase &c : cases) {
        FindPattern pattern;
        prepareFindPattern(&pattern, c.text, (LONG)std::strlen(c.text), c.matchCase);
        const UCHAR *line = (const UCHAR *)c.line, *end = line + std::strlen(c.line);
        EXPECT_EQ(findFirstMatch(&pattern, line, end, c.from), c.first) << c.line << " / " << c.text;
        EXPECT_EQ(findLastMatch(&pattern, line, end, c.from), c.lastBefore) << c.line << " / " << c.text;
    }
}

struct PatternCase {
    const char *line, *text;
    bool matchCase, wholeWord, expression;
    LONG from;               // forward: first offset; backward: matches start before it
    LONG first, firstLength; // findFirstMatch (-1: none) and its length
    LONG last, lastLength;   // findLastMatch with `from` as the limit
};

TEST(FindText, WholeWordsAndPatterns)
{
    const PatternCase cases[] = {
        // Whole word: no letter, digit or '_' just before or after.
        {"blog logs log_x log.", "log", true, true, false, 0, 16, 3, -1, 0},
        {"log blog log", "log", true, true, false, 1, 9, 3, 0, 3},
        {"Log", "log", false, true, false, 0, 0, 3, -1, 0},
        {"Log", "log", true, true, false, 0, -1, 0, -1, 0},
        {"a+b a+ c", "a+", true, true, false, 0, 4, 2, -1, 0}, // the text as it is, not a pattern
        {"na\xC3\xAFvet\xC3\xA9 na\xC3\xAFve", "na\xC3\xAFve", true, true, false, 0, 10, 6, -1,
         0}, // ï, é are letters
        {"x1 1 1x", "1", true, true, false, 0, 3, 1, -1, 0},
        // Patterns (PCRE2): any length, classes, anchors, case in every script.
        {"lag leg lug", "l[ae]g", true, false, true, 1, 4, 3, 0, 3},
        {"baaab", "a+", true, false, true, 0, 1, 3, -1, 0},
        {"ab", "^b", true, false, true, 0, -1, 0, -1, 0},
        {"ab", "b$", true, false, true, 0, 1, 1, -1, 0},
        {"a\tb", "a\\tb", true, false, true, 0, 0, 3, -1, 0},
        {"\xC3\x84RGER", "\xC3\xA4rger", false, false, true, 0, 0, 6, -1, 0}, // Ä and ä
        {"\xC3\x84RGER", "\xC3\xA4rger", true, false, true, 0, -1, 0, -1, 0},
        {"abc", "x*", true, false, true, 0, -1, 0, -1, 0},         // only empty matches: nothing
        {"a1 22 b333c", "\\d+", true, true, true, 0, 3, 2, -1, 0}, // a pattern and whole words
        {"a1 22 b333c", "\\d+", true, false, true, 3, 3, 2, 1, 1},
        {"one two one", "one|two", true, false, true, 20, -1, 0, 8, 3},
    };
    for (const PatternCase &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.text);
        FindPattern pattern;
        CHAR error[300];
        ASSERT_TRUE(prepareFindOptions(&pattern, c.text, (LONG)std::strlen(c.text), c.matchCase, c.wholeWord,
                                       c.expression, error, sizeof error))
            << error;
        ASSERT_NE(pattern.compiled, NULLHANDLE);
        const UCHAR *line = (const UCHAR *)c.line, *end = line + std::strlen(c.line);
        LONG length = -1;
        EXPECT_EQ(findFirstMatch(&pattern, line, end, c.from, &length), c.first);
        if (c.first >= 0) {
            EXPECT_EQ(length, c.firstLength);
        }
        EXPECT_EQ(findLastMatch(&pattern, line, end, c.from, &length), c.last);
        if (c.last >= 0) {
            EXPECT_EQ(length, c.lastLength);
        }
        releaseFindPattern(&pattern);
        EXPECT_EQ(pattern.compiled, NULLHANDLE);
    }
    // Without either box the text is matched as before, by bytes.
    FindPattern plain;
    CHAR error[300];
    ASSERT_TRUE(prepareFindOptions(&plain, "a+", 2, TRUE, FALSE, FALSE, error, sizeof error));
    EXPECT_EQ(plain.compiled, NULLHANDLE);
    const UCHAR *line = (const UCHAR *)"xa+";
    EXPECT_EQ(findFirstMatch(&plain, line, line + 3, 0), 1);
}

TEST(FindText, APatternThatDoesNotCompileSaysWhyAndWhere)
{
    const struct {
        const char *text;
        bool wholeWord;
        const char *where;
    } cases[] = {{"(ab", false, "(at character 4)"},
                 {"a[b", false, "(at character 4)"},
                 {"ab)", true, "(at character 3)"},
                 {"x{2,1}", false, "(at character "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        FindPattern pattern;
        CHAR error[300];
        EXPECT_FALSE(prepareFindOptions(&pattern, c.text, (LONG)std::strlen(c.text), TRUE, c.wholeWord, TRUE,
                                        error, sizeof error));
        EXPECT_EQ(pattern.compiled, NULLHANDLE);
        std::string reason = error;
        EXPECT_GT(reason.size(), std::strlen(c.where)) << "a reason before the place";
        EXPECT_NE(reason.find(c.where), std::string::npos) << reason;
    }
}

// ---------------------------------------------------------------------------
// The window

// File A and File B: the composite shows s1, A "needle a1", s2, A "Needle
// a2", B "needle b1", s3, B "NEEDLE b2"; "xx" lines hold the text twice.
const char *fileA = "s1\nneedle a1\ns2\nNeedle a2\ns3\n";
const char *fileB = "s1\ns2\nneedle b1\ns3\nNEEDLE b2\n";

class FindTest : public ClientTest {
  protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        findText[0] = 0;
        findMatchCase = findWholeWord = findExpression = FALSE;
        foundText = FoundText{};
        findStepRows = 0x7FFFFFFF;
        currentSearch.state = FIND_IDLE;
    }
    void TearDown() override
    {
        findStepRows = 0x7FFFFFFF;
        ClientTest::TearDown();
        // Closing the window takes the dialog down with it.
        EXPECT_EQ(hwndFind, NULLHANDLE);
    }
    void openDialog(const char *text, bool matchCase)
    {
        command(CMD_FIND);
        ASSERT_NE(hwndFind, NULLHANDLE);
        ASSERT_TRUE(findDialogShown());
        WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, text);
        WinSendDlgItemMsg(hwndFind, IDC_FIND_MATCH_CASE, BM_SETCHECK, MPFROMSHORT(matchCase), 0);
    }
    void button(USHORT id)
    {
        WinSendMsg(hwndFind, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        process();
    }
    std::string note()
    {
        CHAR text[600];
        WinQueryDlgItemText(hwndFind, IDC_FIND_NOTE, sizeof text, text);
        return text;
    }
    static std::string lineName(LONG line)
    {
        if (line <= 0) return "none";
        std::string text((const char *)lineBytes(line), (const char *)lineBytesEnd(line));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return std::string(line <= lineCount[0] ? "A:" : "B:") + text;
    }
    static LONG cursorLine() { return stepLine(position.topLine, position.cursorRow - position.topRow); }
    // The cursor line and the note after each press of `id`.
    std::vector<std::string> presses(USHORT id, int count)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            button(id);
            std::string shown = lineName(cursorLine());
            if (!note().empty()) shown += " (" + note() + ")";
            seen.push_back(shown);
            EXPECT_EQ(foundText.line, cursorLine());
            EXPECT_EQ(foundText.view, currentView);
        }
        return seen;
    }
};

TEST_F(FindTest, NextAndPreviousWrapInEachViewWithAndWithoutCase)
{
    compare(fileA, fileB);
    sizeForPage(4, 40);
    std::vector<std::string> order;
    for (LONG line = compositeNext[0]; line; line = compositeNext[line]) order.push_back(lineName(line));
    ASSERT_EQ(order, (std::vector<std::string>{"A:s1", "A:needle a1", "A:s2", "A:Needle a2", "B:needle b1",
                                               "A:s3", "B:NEEDLE b2"}));
    const std::string top = " (Search wrapped to the top)", bottom = " (Search wrapped to the bottom)";
    struct Case {
        USHORT view;
        bool matchCase;
        std::vector<std::string> next, previous;
    } cases[] = {
        {CMD_SHOW_COMPOSITE,
         false,
         {"A:needle a1", "A:Needle a2", "B:needle b1", "B:NEEDLE b2", "A:needle a1" + top},
         {"B:NEEDLE b2" + bottom, "B:needle b1", "A:Needle a2", "A:needle a1"}},
        {CMD_SHOW_COMPOSITE,
         true,
         {"A:needle a1", "B:needle b1", "A:needle a1" + top},
         {"B:needle b1" + bottom}},
        {CMD_SHOW_FILE_A,
         false,
         {"A:needle a1", "A:Needle a2", "A:needle a1" + top},
         {"A:Needle a2" + bottom}},
        {CMD_SHOW_FILE_B,
         false,
         {"B:needle b1", "B:NEEDLE b2", "B:needle b1" + top},
         {"B:NEEDLE b2" + bottom}},
        {CMD_SHOW_FILE_B, true, {"B:needle b1", "B:needle b1" + top}, {"B:needle b1" + bottom}},
    };
    for (const Case &c : cases) {
        command(c.view);
        moveCursor(client, -100); // the view's first line
        process();
        foundText = FoundText{};
        openDialog("needle", c.matchCase);
        EXPECT_EQ(presses(IDC_FIND_NEXT, (int)c.next.size()), c.next) << c.view << " " << c.matchCase;
        EXPECT_EQ(presses(IDC_FIND_PREVIOUS, (int)c.previous.size()), c.previous)
            << c.view << " " << c.matchCase;
    }
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(FindTest, NotFoundSaysSoInTheDialogAndMovesNothing)
{
    compare(fileA, fileB);
    sizeForPage(4, 40);
    moveCursor(client, 2);
    process();
    openDialog("needle", false);
    button(IDC_FIND_NEXT);
    LONG row = position.cursorRow;
    ASSERT_NE(foundText.line, 0);
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "haystack");
    button(IDC_FIND_NEXT);
    EXPECT_EQ(note(), "Not found: haystack");
    EXPECT_EQ(position.cursorRow, row);
    EXPECT_EQ(foundText.line, 0); // the old mark goes
    EXPECT_TRUE(boxesSeen.empty());
    // An empty text asks for one.
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "");
    button(IDC_FIND_PREVIOUS);
    EXPECT_EQ(note(), "Type the text to find");
    // A text after a lone CR is not drawn, so it is not found either; the
    // CR of a CR LF line ends no text before it.
    compare("one\rneedle\nword\r\n", "x\n");
    command(CMD_SHOW_FILE_A);
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "needle");
    button(IDC_FIND_NEXT);
    EXPECT_EQ(note(), "Not found: needle");
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "word");
    button(IDC_FIND_NEXT);
    EXPECT_EQ(note(), "");
    EXPECT_EQ(position.cursorRow, 2);
}

TEST_F(FindTest, TheFoundLineIsCentredAndRepeatedPlacesInALineFollowEachOther)
{
    std::string a = numberedLines("line ", 100);
    a.replace(a.find("line 60\n"), 8, "x needle needle\n");
    compare(a, "other\n");
    command(CMD_SHOW_FILE_A);
    sizeForPage(20, 40);
    openDialog("NEEDLE", false);
    button(IDC_FIND_NEXT);
    EXPECT_EQ(position.cursorRow, 60);
    EXPECT_EQ(position.topRow, 60 - 20 / 2);
    EXPECT_EQ(foundText.offset, 2);
    button(IDC_FIND_NEXT);
    EXPECT_EQ(position.cursorRow, 60);
    EXPECT_EQ(foundText.offset, 9);
    EXPECT_EQ(note(), "");
    button(IDC_FIND_NEXT);
    EXPECT_EQ(foundText.offset, 2);
    EXPECT_EQ(note(), "Search wrapped to the top");
    button(IDC_FIND_PREVIOUS);
    EXPECT_EQ(foundText.offset, 9);
    EXPECT_EQ(note(), "Search wrapped to the bottom");
    button(IDC_FIND_PREVIOUS);
    EXPECT_EQ(foundText.offset, 2);
    EXPECT_EQ(note(), "");
}

TEST_F(FindTest, TheFoundTextIsDrawnOnABandOfTheLinesTextColour)
{
    compare("first\nabc needle xyz" + std::string(60, '.') + "\n", "other\n");
    command(CMD_SHOW_FILE_A);
    sizeForPage(4, 40);
    LONG line = 2;
    ULONG fore = rgb(settings.colour[foreSlot[line]]), back = rgb(settings.colour[backSlot[line]]);
    ASSERT_NE(fore, back);
    LONG w = layout.charWidth;
    // Text columns 5..10 ("needle") after the mark and separator columns.
    LONG runLeft = (2 + 4) * w, runRight = (2 + 10) * w;
    auto share = [&](LONG x0, LONG x1, ULONG colour) {
        LONG hits = 0, all = 0;
        for (LONG y = rowBottom(1); y <= rowTop(1); ++y)
            for (LONG x = x0; x < x1; ++x, ++all)
                if (pixel(x, y) == colour) ++hits;
        return (double)hits / all;
    };
    EXPECT_LT(share(runLeft, runRight, fore), 0.5); // not marked yet
    openDialog("needle", true);
    button(IDC_FIND_NEXT);
    ASSERT_EQ(cursorLine(), line);
    ASSERT_EQ(position.cursorRow - position.topRow, 1);
    EXPECT_GT(share(runLeft, runRight, fore), 0.5);           // the run on the text colour
    EXPECT_TRUE(rowHasOtherThan(1, runLeft, runRight, fore)); // with its letters on it
    EXPECT_LT(share(0, runLeft, fore), 0.5);                  // the rest of the row as before
    EXPECT_LT(share(runRight, runRight + 4 * w, fore), 0.5);
    // Scrolled sideways by three columns, the run moves with the text.
    scrollColumns(client, 3);
    process();
    repaint();
    EXPECT_GT(share(runLeft - 3 * w, runRight - 3 * w, fore), 0.5);
    EXPECT_LT(share(runRight - 3 * w + w, runRight + w, fore), 0.5);
    // Another view does not show the mark of this one: the composite shows
    // the same line on its second row too.
    command(CMD_SHOW_COMPOSITE);
    repaint();
    ASSERT_EQ(stepLine(position.topLine, 1), line);
    EXPECT_LT(share(runLeft, runRight, fore), 0.5);
}

// The contrast ratio of two colours, from their relative luminance.
static double contrastRatio(ULONG a, ULONG b)
{
    auto luminance = [](ULONG rgb) {
        double sum = 0, weight[3] = {0.2126, 0.7152, 0.0722};
        for (int c = 0; c < 3; ++c) {
            double v = ((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
            sum += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

TEST_F(FindTest, TheMarkReadsOnEveryPairOfSlotColours)
{
    // Every text colour on every background the colour dialog offers: the
    // found text reads on its band (at least 4.5 to 1), and the band shows
    // on the row, in the row's text colour where that shows at all.
    HPS hps = WinGetPS(client);
    for (LONG fore = CLR_WHITE; fore <= CLR_PALEGRAY; ++fore)
        for (LONG back = CLR_WHITE; back <= CLR_PALEGRAY; ++back) {
            if (fore == CLR_BACKGROUND || fore == CLR_NEUTRAL || back == CLR_BACKGROUND ||
                back == CLR_NEUTRAL)
                continue;
            SCOPED_TRACE(std::to_string(fore) + " on " + std::to_string(back));
            LONG text = 0, band = 0;
            foundRunColours(hps, fore, back, &text, &band);
            EXPECT_GE(contrastRatio(rgb(text), rgb(band)), 4.5);
            EXPECT_GE(contrastRatio(rgb(band), rgb(back)), 2.0);
            if (contrastRatio(rgb(fore), rgb(back)) >= 2.0) {
                EXPECT_EQ(band, fore);
            }
        }
    WinReleasePS(hps);
}

TEST_F(FindTest, TheMarkOnAFileBRowReads)
{
    // A File B line is black on red by default: the mark once was red text
    // on black. Its pixels now show the band and letters far apart.
    compare("same\n", "same\nabc needle xyz\n");
    command(CMD_SHOW_FILE_B);
    sizeForPage(4, 40);
    openDialog("needle", true);
    button(IDC_FIND_NEXT);
    ASSERT_EQ(foundText.line, lineCount[0] + 2);
    LONG row = position.cursorRow - position.topRow;
    LONG w = layout.charWidth;
    std::map<ULONG, LONG> seen;
    for (LONG y = rowBottom(row); y <= rowTop(row); ++y)
        for (LONG x = (2 + 4) * w; x < (2 + 10) * w; ++x) ++seen[pixel(x, y)];
    ASSERT_GE(seen.size(), 2u);
    // The band is what most of the run shows; the letters, the pixels
    // farthest from it (their smoothed edges lie in between).
    ULONG band = 0;
    LONG most = 0;
    for (auto [colour, count] : seen)
        if (count > most) most = count, band = colour;
    ULONG letters = band;
    for (auto [colour, count] : seen)
        if (contrastRatio(colour, band) > contrastRatio(letters, band)) letters = colour;
    EXPECT_EQ(band, rgb(settings.colour[SLOT_UNMATCHED])) << "the band in the row's text colour";
    // Red letters on it stood only 5.25 to 1: the letters now stand as far
    // from the band as black or white can.
    double best = std::max(contrastRatio(band, 0x000000), contrastRatio(band, 0xFFFFFF));
    EXPECT_GE(contrastRatio(band, letters), 0.8 * best);
    EXPECT_GE(contrastRatio(band, rgb(settings.colour[SLOT_FILE_B_BACK])), 2.0);
}

TEST_F(FindTest, TheDialogsBoxesSearchForWholeWordsAndPatterns)
{
    compare("s1\nneedles a1\nthe needle a2\nneedle2 a3\n", "s1\n");
    command(CMD_SHOW_FILE_A);
    sizeForPage(4, 40);
    openDialog("needle", true);
    WinSendDlgItemMsg(hwndFind, IDC_FIND_WHOLE_WORD, BM_SETCHECK, MPFROMSHORT(1), 0);
    button(IDC_FIND_NEXT);
    EXPECT_TRUE(findWholeWord);
    EXPECT_EQ(lineName(cursorLine()), "A:the needle a2");
    EXPECT_EQ(foundText.offset, 4);
    EXPECT_EQ(foundText.length, 6);
    // A pattern: the match's own length is marked.
    WinSendDlgItemMsg(hwndFind, IDC_FIND_WHOLE_WORD, BM_SETCHECK, MPFROMSHORT(0), 0);
    WinSendDlgItemMsg(hwndFind, IDC_FIND_EXPRESSION, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "needle\\d a\\d");
    button(IDC_FIND_NEXT);
    EXPECT_TRUE(findExpression);
    EXPECT_EQ(lineName(cursorLine()), "A:needle2 a3");
    EXPECT_EQ(foundText.offset, 0);
    EXPECT_EQ(foundText.length, 10);
    EXPECT_EQ(note(), "");
    // The boxes keep their state while the dialog is hidden and shown.
    WinSendMsg(hwndFind, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0);
    command(CMD_FIND);
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(hwndFind, IDC_FIND_EXPRESSION, BM_QUERYCHECK, 0, 0)), 1);
}

TEST_F(FindTest, AnInvalidPatternShowsItsErrorInTheDialogAndMovesNothing)
{
    compare(fileA, fileB);
    sizeForPage(4, 40);
    openDialog("needle", false);
    button(IDC_FIND_NEXT);
    ASSERT_NE(foundText.line, 0);
    LONG row = position.cursorRow;
    WinSendDlgItemMsg(hwndFind, IDC_FIND_EXPRESSION, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "need(le");
    button(IDC_FIND_NEXT);
    std::string shown = note();
    EXPECT_EQ(shown.rfind("Not a valid pattern: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("(at character 8)"), std::string::npos) << shown;
    EXPECT_EQ(position.cursorRow, row);
    EXPECT_EQ(currentSearch.state == FIND_RUNNING, false);
    // Ctrl+G with the same text says so again; a valid one searches.
    WinSetFocus(HWND_DESKTOP, client);
    process();
    pmtestPressKey(client, 0, 'g', KC_CTRL);
    process();
    EXPECT_EQ(note().rfind("Not a valid pattern: ", 0), 0u);
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "need(le)");
    button(IDC_FIND_NEXT);
    EXPECT_EQ(note(), "");
    EXPECT_NE(position.cursorRow, row);
}

TEST_F(FindTest, KeysOpenTheDialogAndSearchFromTheViewAndTheDialog)
{
    compare(fileA, fileB);
    sizeForPage(4, 40);
    WinSetFocus(HWND_DESKTOP, client);
    process();
    // Ctrl+G with no text yet opens the dialog and asks for one.
    pmtestPressKey(client, 0, 'g', KC_CTRL);
    process();
    ASSERT_TRUE(findDialogShown());
    EXPECT_EQ(note(), "Type the text to find");
    WinSetDlgItemText(hwndFind, IDC_FIND_TEXT, "needle");
    // Enter in the text is Next, Shift+Enter Previous.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndFind, IDC_FIND_TEXT));
    process();
    pmtestPressKey(hwndFind, VK_ENTER, 0, 0);
    process();
    EXPECT_EQ(lineName(cursorLine()), "A:needle a1");
    pmtestPressKey(hwndFind, VK_ENTER, 0, 0);
    process();
    EXPECT_EQ(lineName(cursorLine()), "A:Needle a2");
    pmtestPressKey(hwndFind, VK_ENTER, 0, KC_SHIFT);
    process();
    EXPECT_EQ(lineName(cursorLine()), "A:needle a1");
    // Escape hides the dialog; Ctrl+G and Ctrl+Shift+G go on from the view.
    pmtestPressKey(hwndFind, VK_ESC, 0, 0);
    process();
    EXPECT_FALSE(findDialogShown());
    WinSetFocus(HWND_DESKTOP, client);
    process();
    pmtestPressKey(client, 0, 'g', KC_CTRL);
    process();
    EXPECT_EQ(lineName(cursorLine()), "A:Needle a2");
    pmtestPressKey(client, 0, 'g', KC_CTRL | KC_SHIFT);
    process();
    EXPECT_EQ(lineName(cursorLine()), "A:needle a1");
    EXPECT_FALSE(findDialogShown());
    // Ctrl+F shows it again with its text, also in File A's view, where
    // the Edit menu is unavailable.
    command(CMD_SHOW_FILE_A);
    WinSetFocus(HWND_DESKTOP, client);
    process();
    pmtestPressKey(client, 0, 'f', KC_CTRL);
    process();
    EXPECT_TRUE(findDialogShown());
    CHAR text[64];
    WinQueryDlgItemText(hwndFind, IDC_FIND_TEXT, sizeof text, text);
    EXPECT_STREQ(text, "needle");
    // The Match case box turns on and off with clicks.
    WinSendDlgItemMsg(hwndFind, IDC_FIND_MATCH_CASE, BM_CLICK, 0, 0);
    process();
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(hwndFind, IDC_FIND_MATCH_CASE, BM_QUERYCHECK, 0, 0)), 1);
    button(IDC_FIND_NEXT);
    EXPECT_TRUE(findMatchCase);
}

TEST_F(FindTest, TheDialogOpensClearOfTheMiddleWhereFoundLinesGo)
{
    compare(fileA, fileB);
    sizeClient(900, 700);
    command(CMD_FIND);
    SWP dialog, main;
    ASSERT_TRUE(WinQueryWindowPos(hwndFind, &dialog));
    ASSERT_TRUE(WinQueryWindowPos(frame, &main));
    LONG middleY = main.y + main.cy / 2;
    EXPECT_TRUE(dialog.y > middleY || dialog.y + dialog.cy <= middleY);
    EXPECT_GE(dialog.x, main.x);
    EXPECT_LE(dialog.x + dialog.cx, main.x + main.cx);
}

TEST_F(FindTest, HelpButtonShowsTheFindPanel)
{
    HELPINIT init;
    std::memset(&init, 0, sizeof init);
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
    init.pszHelpWindowTitle = (PSZ) "Velk Help Window";
    init.pszHelpLibraryName = (PSZ) "velk.hlp";
    HWND help = WinCreateHelpInstance(hab, &init);
    ASSERT_NE(help, NULLHANDLE);
    ASSERT_EQ(init.ulReturnCode, 0u);
    WinAssociateHelpInstance(help, frame);
    hwndHelp = help;
    compare(fileA, fileB);
    openDialog("needle", false);
    button(DID_HELPBUTTON);
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_FIND);
    CHAR text[8192];
    pmtestHelpText(help, sizeof text, text);
    for (const char *box : {"Match case", "Whole word", "Regular expression"})
        EXPECT_NE(std::string(text).find(box), std::string::npos) << box;
    hwndHelp = NULLHANDLE;
    WinAssociateHelpInstance(NULLHANDLE, frame);
    WinDestroyHelpInstance(help);
}

// ---------------------------------------------------------------------------
// Searching in steps

class StepTest : public FindTest {
  protected:
    void SetUp() override
    {
        FindTest::SetUp();
        // 60000 lines in the composite, the text only near its end.
        std::string b = numberedLines("b", 30000);
        b.replace(b.find("b29990\n"), 7, "b29990 needle\n");
        compare(numberedLines("a", 30000), b);
        sizeForPage(20, 40);
        ASSERT_EQ(lineCount[2], 60000);
        std::snprintf(findText, sizeof findText, "needle");
    }
    void send(USHORT id)
    {
        WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_ACCELERATOR, 0));
    }
    // Sends the running search its steps one by one (at most 1000), the
    // window painting between two when `paint`; returns the steps taken,
    // the first (the command's) among them.
    int stepUntilDone(bool paint)
    {
        int steps = 1;
        while (currentSearch.state == FIND_RUNNING && steps < 1000) {
            if (paint) {
                WinInvalidateRect(client, nullptr, FALSE);
                WinUpdateWindow(client);
            }
            WinSendMsg(client, WMU_FIND_STEP, MPFROMLONG(currentSearchNumber), 0);
            ++steps;
        }
        return steps;
    }
};

TEST_F(StepTest, TheWindowGetsControlBetweenStepsAndTheOutcomeIsThatOfOneSearch)
{
    // One whole search first, in as many steps as this machine needs (a
    // sanitizer build may not get through in one).
    send(CMD_FIND_NEXT);
    for (int wait = 0; currentSearch.state == FIND_RUNNING && wait < 100000; wait++) process();
    ASSERT_EQ(currentSearch.state, FIND_FOUND);
    LONG wholeRow = position.cursorRow, wholeLine = cursorLine();
    ASSERT_EQ(lineName(wholeLine), "B:b29990 needle");

    moveCursor(client, -100000);
    foundText = FoundText{};
    process();
    findStepRows = 1000;
    send(CMD_FIND_NEXT);
    // The command returned with the search under way.
    EXPECT_EQ(currentSearch.state, FIND_RUNNING);
    EXPECT_EQ(position.cursorRow, 1);
    int steps = stepUntilDone(true);
    EXPECT_GE(steps, wholeRow / 1000);
    EXPECT_EQ(currentSearch.state, FIND_FOUND);
    EXPECT_EQ(position.cursorRow, wholeRow);
    EXPECT_EQ(cursorLine(), wholeLine);
    EXPECT_EQ(foundText.line, wholeLine);
    // The steps still queued belong to a finished search: nothing moves.
    moveCursor(client, -5);
    LONG row = position.cursorRow;
    process();
    EXPECT_EQ(position.cursorRow, row);
}

TEST_F(StepTest, APatternSearchRunsInStepsToo)
{
    // A pattern through 60000 rows, at most 1000 a step: the window gets
    // control back between steps, and the outcome is the whole search's.
    findExpression = TRUE;
    findWholeWord = TRUE;
    std::snprintf(findText, sizeof findText, "b2999\\d\\s+need\\w+");
    findStepRows = 1000;
    send(CMD_FIND_NEXT);
    EXPECT_EQ(currentSearch.state, FIND_RUNNING);
    EXPECT_EQ(position.cursorRow, 1);
    int steps = stepUntilDone(false);
    EXPECT_GE(steps, 59);
    ASSERT_EQ(currentSearch.state, FIND_FOUND);
    EXPECT_EQ(lineName(cursorLine()), "B:b29990 needle");
    EXPECT_EQ(foundText.offset, 0);
    EXPECT_EQ(foundText.length, 13);
    findExpression = findWholeWord = FALSE;
}

TEST_F(StepTest, ANewSearchOrComparisonCancelsTheOneUnderWay)
{
    findStepRows = 1000;
    send(CMD_FIND_NEXT);
    ASSERT_EQ(currentSearch.state, FIND_RUNNING);
    // A new search from the same place, for a text on row 3, replaces it.
    std::snprintf(findText, sizeof findText, "a2");
    send(CMD_FIND_NEXT);
    process();
    EXPECT_EQ(currentSearch.state, FIND_FOUND);
    EXPECT_EQ(lineName(cursorLine()), "A:a2");

    // A comparison requested during a search stops it and forgets the mark.
    std::snprintf(findText, sizeof findText, "needle");
    send(CMD_FIND_NEXT);
    ASSERT_EQ(currentSearch.state, FIND_RUNNING);
    send(CMD_REFRESH);
    EXPECT_NE(currentSearch.state, FIND_RUNNING);
    EXPECT_EQ(foundText.line, 0);
    runPending(STAGE_LOAD);
    process();
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(foundText.line, 0);

    // So does a view switch.
    send(CMD_FIND_NEXT);
    ASSERT_EQ(currentSearch.state, FIND_RUNNING);
    send(CMD_SHOW_FILE_B);
    process();
    EXPECT_NE(currentSearch.state, FIND_RUNNING);
    EXPECT_EQ(position.cursorRow, 1);
}

} // namespace
