// The Colour definition dialog: the roles, the colours and the fifteen
// samples it shows, what choosing, Defaults, Set, Cancel, a double click and
// Enter do to Settings, the arithmetic between list positions and colour
// values, help, and the window repainted in the colours that were set.
#include "tests/dialogs/dialogfixture.h"

#include <array>
#include <cstring>
#include <set>

#include "editing/fonts.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"

namespace {

// A std::array, so that whole palettes can be compared with == where the raw array in Settings
// could not.
typedef std::array<LONG, COLOUR_SLOTS> Colours;

// The index of a name here is its slot in settings.colour: "unmatched foreground" is 4, "file B
// background" is 6. The tests search this list to turn a role's name into a slot, so the order
// matters beyond what the list box shows.
const std::vector<std::string> roleNames = {
    "matched foreground #1", "matched foreground #2", "matched foreground #3", "matched foreground #4",
    "unmatched foreground",  "file A background",     "file B background",     "matched background",
};
// The index is the position in the colour list. Position and colour value are not the same thing
// everywhere: White is at position 0 but is stored as CLR_WHITE.
const std::vector<std::string> colourNames = {
    "White",     "Blue",      "Red",      "Pink",      "Green",      "Cyan",      "Yellow", "Black",
    "Dark Grey", "Dark Blue", "Dark Red", "Dark Pink", "Dark Green", "Dark Cyan", "Brown",  "Pale Grey",
};

// Copies the slots out, so a test can compare the stored colours with a palette before and after a
// dialog. The length copied is that of settings.colour, so Colours must keep the same number and
// type of elements.
Colours coloursNow()
{
    Colours c;
    std::memcpy(c.data(), settings.colour, sizeof settings.colour);
    return c;
}

void setColours(const Colours &c)
{
    std::memcpy(settings.colour, c.data(), sizeof settings.colour);
}

// In slot order: five foregrounds, then the backgrounds of file A, file B and matched lines. These
// must equal what the Defaults button sets, and some tests expect them to be in force at their
// start without calling setColours, so a changed program default has to be changed here too.
const Colours defaults = {CLR_BLUE,  CLR_DARKPINK, CLR_DARKGREEN, CLR_DARKCYAN,
                          CLR_BLACK, CLR_YELLOW,   CLR_RED,       CLR_WHITE};
// No foreground here is the colour of any background.
const Colours custom = {CLR_RED,      CLR_GREEN,    CLR_CYAN,  CLR_BROWN,
                        CLR_DARKBLUE, CLR_PALEGRAY, CLR_WHITE, CLR_DARKGRAY};

// The index of the selected item is cast to SHORT because LIT_NONE is negative and would not match
// the unsigned half of the message result. No selection gives "(none)", a text that is no item of
// either list.
std::string selectedText(HWND dlg, ULONG list)
{
    SHORT at =
        (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
    if (at == LIT_NONE) return "(none)";
    return listItems(dlg, list).at(at);
}

// Relies on the fifteen sample controls having consecutive ids, in rows of three: one row for a
// foreground, one column for a background.
HWND sampleOf(HWND dlg, int k)
{
    return WinWindowFromID(dlg, IDC_COLOUR_SAMPLE_FIRST + k);
}

std::vector<ControlImage> allSamples(HWND dlg)
{
    std::vector<ControlImage> images;
    for (int k = 0; k < 15; ++k) images.push_back(imageOf(sampleOf(dlg, k)));
    return images;
}

// Each sample k shows foreground slot k / 3 on background slot 5 + k % 3 of
// `c`.
void expectSamplesShow(HWND dlg, const Colours &c)
{
    // For k = 4 the foreground is slot 4 / 3 = 1, "matched foreground #2", and the background is
    // slot 5 + 4 % 3 = 6, "file B background"; the failure message calls it sample 128.
    for (int k = 0; k < 15; ++k) {
        ControlImage image = imageOf(sampleOf(dlg, k));
        EXPECT_EQ(image.background(), pmtestColourRGB(c[5 + k % 3])) << "sample " << 124 + k;
        // The ink is matched with a tolerance, since text edges may be blended with the
        // background. inkIs fails when ink and background are the same colour, so palettes passed
        // here need foregrounds that differ from the backgrounds.
        EXPECT_TRUE(image.inkIs(pmtestColourRGB(c[k / 3]))) << "sample " << 124 + k;
    }
}

class ColourDialog : public DialogTest {};

TEST_F(ColourDialog, OpensWithTheRolesTheColoursAndSamplesOfTheColoursInForce)
{
    // Two palettes show that the lists and samples follow Settings and are not fixed at the
    // defaults.
    for (const Colours &c : {defaults, custom}) {
        setColours(c);
        ULONG result = runColourDialog([&](HWND dlg) {
            EXPECT_EQ(listItems(dlg, IDC_COLOUR_SLOTS), roleNames);
            EXPECT_EQ(listItems(dlg, IDC_COLOUR_CHOICES), colourNames);
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_SLOTS), "matched foreground #1");
            // The first role is selected at opening, so the colour list shows slot 0: CLR_BLUE in
            // `defaults`, CLR_RED in `custom`.
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), c == defaults ? "Blue" : "Red");
            expectSamplesShow(dlg, c);
            press(dlg, DID_DISMISS);
        });
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(coloursNow(), c);
    }
}

TEST_F(ColourDialog, ChoosingAColourRecoloursExactlyTheSamplesOfItsRole)
{
    // A background role owns a column of samples, three ids apart; a foreground role owns a row of
    // three neighbours. Slot 6 is column 1, so k = 1, 4, 7, 10 and 13 give 125 to 137; slot 1 is
    // row 1, so k = 3, 4 and 5 give 127 to 129.
    const struct {
        const char *role, *colour;
        std::set<int> samples;
    } cases[] = {
        {"file B background", "Pink", {125, 128, 131, 134, 137}},
        {"file A background", "Dark Blue", {124, 127, 130, 133, 136}},
        {"matched background", "Cyan", {126, 129, 132, 135, 138}},
        {"matched foreground #2", "Green", {127, 128, 129}},
        {"unmatched foreground", "Pale Grey", {136, 137, 138}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        ULONG result = runColourDialog([&](HWND dlg) {
            // Whole images are compared, so a change in a sample that should have stayed the same
            // is caught as well as a missing one.
            std::vector<ControlImage> before = allSamples(dlg);
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, c.role));
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, c.colour));
            std::vector<ControlImage> after = allSamples(dlg);
            std::set<int> changed;
            for (int k = 0; k < 15; ++k)
                if (before[k].pixels != after[k].pixels) changed.insert(124 + k);
            EXPECT_EQ(changed, c.samples);
            // The role's colour, chosen by name, is what those samples show.
            Colours working = defaults;
            // Looks up the slot by role name and the value by list position. For the colours used
            // in the cases the position is the value, as with Pink at 3 and Pale Grey at 15.
            for (size_t slot = 0; slot < roleNames.size(); ++slot)
                if (roleNames[slot] == c.role)
                    for (size_t p = 0; p < colourNames.size(); ++p)
                        if (colourNames[p] == c.colour) working[slot] = p == 0 ? CLR_WHITE : (LONG)p;
            expectSamplesShow(dlg, working);
            press(dlg, DID_DISMISS);
        });
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(coloursNow(), defaults) << "Cancel stores nothing";
    }
}

TEST_F(ColourDialog, ChoosingARoleShowsItsColourAndSetStoresAllEightSlots)
{
    ULONG result = runColourDialog([](HWND dlg) {
        // Two roles are changed in turn before Set, to show that the working copy keeps the first
        // choice while another role is being edited.
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "file B background"));
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Red");
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Pink"));
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "matched foreground #3"));
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Dark Green");
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Brown"));
        // Back on a role chosen before: its new colour is shown.
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "file B background"));
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Pink");
        EXPECT_EQ(coloursNow(), defaults) << "nothing is stored before Set";
        press(dlg, DID_ACCEPT);
    });
    EXPECT_EQ(result, 1u);
    Colours expected = defaults;
    // Slot 6 is "file B background" and slot 2 "matched foreground #3"; the other six must come
    // back from Set unchanged.
    expected[6] = CLR_PINK;
    expected[2] = CLR_BROWN;
    EXPECT_EQ(coloursNow(), expected);

    // The working copy is made anew at each opening: what a cancelled
    // dialog chose is not seen again.
    runColourDialog([](HWND dlg) {
        // No role is selected first, so Yellow goes to slot 0, the role selected at opening. The
        // next dialog must show that slot's stored Blue.
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Yellow"));
        press(dlg, DID_DISMISS);
    });
    runColourDialog([](HWND dlg) {
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Blue");
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(coloursNow(), expected);
}

TEST_F(ColourDialog, DefaultsChangeOnlyTheWorkingCopyUntilSet)
{
    // The same steps end once with Cancel and once with Set, so the only difference in the outcome
    // is the ending.
    for (USHORT ending : {DID_DISMISS, DID_ACCEPT}) {
        // `custom` differs from `defaults` in each of the eight slots, so a slot that Defaults
        // failed to reset would show up.
        setColours(custom);
        ULONG result = runColourDialog([&](HWND dlg) {
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "file B background"));
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "White");
            press(dlg, IDC_COLOUR_DEFAULTS);
            pmtestProcessEvents();
            // Still open, the selected role showing its default colour and
            // every sample the default colours.
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_SLOTS), "file B background");
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Red");
            expectSamplesShow(dlg, defaults);
            EXPECT_EQ(coloursNow(), custom);
            press(dlg, ending);
        });
        EXPECT_EQ(result, ending == DID_ACCEPT ? 1u : 0u);
        EXPECT_EQ(coloursNow(), ending == DID_ACCEPT ? defaults : custom) << ending;
    }
}

TEST_F(ColourDialog, EveryListPositionStandsForItsColourValue)
{
    // In the order of colourNames: values[p] is what position p must store. Position 7 has to give
    // CLR_BLACK, not the number 7.
    const LONG values[16] = {CLR_WHITE,     CLR_BLUE,     CLR_RED,     CLR_PINK,
                             CLR_GREEN,     CLR_CYAN,     CLR_YELLOW,  CLR_BLACK,
                             CLR_DARKGRAY,  CLR_DARKBLUE, CLR_DARKRED, CLR_DARKPINK,
                             CLR_DARKGREEN, CLR_DARKCYAN, CLR_BROWN,   CLR_PALEGRAY};
    for (int p = 0; p < 16; ++p) {
        SCOPED_TRACE(colourNames[p]);
        // The value is shown at its position...
        settings.colour[3] = values[p];
        // Slot 4 starts at a colour other than the one about to be chosen, so finding values[p]
        // there afterwards proves that the choice stored it. It starts at Pink, or at Red when
        // Pink itself is being tested.
        settings.colour[4] = CLR_PINK == values[p] ? CLR_RED : CLR_PINK;
        ULONG result = runColourDialog([&](HWND dlg) {
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "matched foreground #4"));
            EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), colourNames[p]);
            // ... and choosing the position stores the value.
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "unmatched foreground"));
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, colourNames[p]));
            press(dlg, DID_ACCEPT);
        });
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(settings.colour[4], values[p]);
        // Slot 3 was only looked at: showing a value in the list must not alter it.
        EXPECT_EQ(settings.colour[3], values[p]);
    }
}

TEST_F(ColourDialog, AStoredZeroOrSevenShowsAsWhiteOrBlackAnUnusableValueAsNone)
{
    // `chosen` is what Set stores after the role was merely selected, with no colour picked. A
    // stored CLR_BACKGROUND then becomes CLR_WHITE and CLR_NEUTRAL becomes CLR_BLACK, while 99 has
    // no list position and stays 99. Cancel keeps `stored` in all three cases.
    const struct {
        LONG stored;
        const char *shown;
        LONG chosen;
    } cases[] = {
        {CLR_BACKGROUND, "White", CLR_WHITE},
        {CLR_NEUTRAL, "Black", CLR_BLACK},
        // A value no colour has is shown as none and kept until one is chosen.
        {99, "(none)", 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        for (USHORT ending : {DID_DISMISS, DID_ACCEPT}) {
            setColours(defaults);
            settings.colour[1] = c.stored;
            ULONG result = runColourDialog([&](HWND dlg) {
                ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "matched foreground #2"));
                EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), c.shown);
                press(dlg, ending);
            });
            EXPECT_EQ(result, ending == DID_ACCEPT ? 1u : 0u);
            EXPECT_EQ(settings.colour[1], ending == DID_ACCEPT ? c.chosen : c.stored);
        }
    }
}

TEST_F(ColourDialog, SamplesPaintAValueThatIsNoneOfTheSixteenInItsRolesDefault)
{
    setColours(defaults);
    settings.colour[1] = 99;
    // Slot 6 is painted in its default, Red, although the list shows this same value as White once
    // a role holding it is selected. Painting and listing therefore treat CLR_BACKGROUND
    // differently.
    settings.colour[SLOT_FILE_B_BACK] = CLR_BACKGROUND;
    // No role is selected here, which is why CLR_BACKGROUND survives Set, unlike in the test
    // before.
    ULONG result = runColourDialog([&](HWND dlg) {
        expectSamplesShow(dlg, defaults);
        press(dlg, DID_ACCEPT);
    });
    EXPECT_EQ(result, 1u);
    // Set stores the working copy: the values no one chose stay as they were.
    EXPECT_EQ(settings.colour[1], 99);
    EXPECT_EQ(settings.colour[SLOT_FILE_B_BACK], CLR_BACKGROUND);
}

TEST_F(ColourDialog, DoubleClickOrEnterOnAColourStoresItAndSets)
{
    enum How { ENTER_MESSAGE, ENTER_KEY, DOUBLE_CLICK };
    // None of the three ways presses a button, so a result of 1 means that the action on the list
    // itself ended the dialog as Set does.
    for (How how : {ENTER_MESSAGE, ENTER_KEY, DOUBLE_CLICK}) {
        SCOPED_TRACE(how);
        setColours(defaults);
        ULONG result = runColourDialog([&](HWND dlg) {
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "matched background"));
            if (how == DOUBLE_CLICK) {
                // The first item, "White", at the top of the list.
                HWND list = WinWindowFromID(dlg, IDC_COLOUR_CHOICES);
                // Pink is selected first so that the double click has to move the selection to
                // White as well as end the dialog.
                ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Pink"));
                RECTL r;
                WinQueryWindowRect(list, &r);
                // Window coordinates run upwards from the bottom left corner, so yTop - 6 lies
                // just below the top edge, inside the first item. This needs the list to be
                // scrolled to its top.
                pmtestDoubleClick(list, 10, r.yTop - 6);
                pmtestProcessEvents();
                return;
            }
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Dark Red"));
            if (how == ENTER_KEY)
                pressKeyIn(dlg, IDC_COLOUR_CHOICES, VK_ENTER);
            else
                enterItem(dlg, IDC_COLOUR_CHOICES);
        });
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(settings.colour[7], how == DOUBLE_CLICK ? CLR_WHITE : CLR_DARKRED);
    }
}

TEST_F(ColourDialog, KeyboardAloneChoosesARoleAndAColour)
{
    ULONG result = runColourDialog([](HWND dlg) {
        // The role list has the focus when the dialog opens.
        EXPECT_TRUE(focusArrives(dlg, IDC_COLOUR_SLOTS));
        // Five steps down from slot 0 reach slot 5, and the colour list must follow to Yellow
        // without being touched.
        for (int i = 0; i < 5; ++i) pmtestPressKey(dlg, VK_DOWN, 0, 0);
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_SLOTS), "file A background");
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Yellow");
        pmtestPressKey(dlg, VK_TAB, 0, 0);
        EXPECT_TRUE(focusArrives(dlg, IDC_COLOUR_CHOICES));
        // Yellow is at position 6, so three steps up reach Pink at position 3.
        for (int i = 0; i < 3; ++i) pmtestPressKey(dlg, VK_UP, 0, 0);
        EXPECT_EQ(selectedText(dlg, IDC_COLOUR_CHOICES), "Pink");
        // On to the Set button, and press it.
        pmtestPressKey(dlg, VK_TAB, 0, 0);
        EXPECT_TRUE(focusArrives(dlg, DID_ACCEPT));
        pmtestPressKey(dlg, VK_SPACE, 0, 0);
        pmtestProcessEvents();
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(settings.colour[5], CLR_PINK);

    // Escape is Cancel.
    result = runColourDialog([](HWND dlg) {
        // The role is moved first, so Escape is tried on a dialog that has already been used.
        pmtestPressKey(dlg, VK_DOWN, 0, 0);
        pmtestPressKey(dlg, VK_ESC, 0, 0);
        pmtestProcessEvents();
    });
    EXPECT_EQ(result, 0u);
}

TEST_F(ColourDialog, SamplesAreDrawnInTheDisplayFontOrElseTheTemplatesFont)
{
    ASSERT_NE(fontList, nullptr);
    FontChoice *largest = fontList;
    for (FontChoice *f = fontList; f; f = f->next)
        if (f->pointSize > largest->pointSize) largest = f;
    ASSERT_GT(largest->pointSize, 10);
    // Returns how many pixel rows of sample 0 hold ink when `font` is the display font. The text
    // is the same for both calls, so more rows mean taller letters. A null font stands for having
    // no display font, where the template's font is used.
    auto inkRowsWith = [&](FontChoice *font) {
        currentFont = font;
        LONG rows = 0;
        runColourDialog([&](HWND dlg) {
            rows = imageOf(sampleOf(dlg, 0)).inkRows();
            press(dlg, DID_DISMISS);
        });
        return rows;
    };
    LONG templateFont = inkRowsWith(nullptr);
    LONG large = inkRowsWith(largest);
    // Also catches a sample without text and a dialog that did not open, both of which leave the
    // count at 0.
    EXPECT_GT(templateFont, 0);
    EXPECT_GT(large, templateFont);
}

TEST_F(ColourDialog, HelpShowsItsPanelWhoseInformLinkListsTheColours)
{
    ASSERT_NE(hwndHelp, NULLHANDLE);
    ULONG result = runColourDialog([](HWND dlg) {
        press(dlg, DID_HELPBUTTON);
        pmtestProcessEvents();
        EXPECT_EQ(pmtestHelpPanel(hwndHelp), PANEL_COLOURS);
        // The panel's one link is an inform link: the dialog answers it
        // with the colour information dialog.
        EXPECT_TRUE(pmtestFollowHelpLink(hwndHelp, 0));
        pmtestProcessEvents();
        // The list holds the dialogs in the order they opened, beginning with the one under test.
        // The colour dialog is still open at this point and must still answer Cancel below.
        EXPECT_EQ(dialogsOpened, (std::vector<ULONG>{IDD_COLOURS, IDD_COLOUR_INFO}));
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(result, 0u);
}

// The File A-only line of a small comparison is row 1 of the composite.
class ColourWindow : public DialogTest {
  protected:
    // The base set-up comes first because the comparison needs its window. The composite has "same
    // one" in row 0, "only in A" in row 1 and "same two" in row 2, so row 1 has the file A
    // background and its neighbours the matched one.
    void SetUp() override
    {
        DialogTest::SetUp();
        compare("same one\nonly in A\nsame two\n", "same one\nsame two\n");
        sizeClient(640, 480);
        repaint();
    }
    // The colour right of the text in row `row`.
    ULONG rowColour(LONG row) { return pixel(layout.textWidth - 4, (rowBottom(row) + rowTop(row)) / 2); }
};

TEST_F(ColourWindow, SetRepaintsTheWindowInTheNewColoursCancelLeavesIt)
{
    ASSERT_EQ(rowColour(1), rgb(CLR_YELLOW));
    // Cancel has to come first: its pass expects the default colours, which the Set pass replaces.
    for (USHORT ending : {DID_DISMISS, DID_ACCEPT}) {
        // The script is registered directly because the dialog is opened by the menu command, not
        // by runColourDialog. It is registered anew for each pass, as one script serves one
        // opening.
        dialogScripts[IDD_COLOURS] = [ending](HWND dlg) {
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "file A background"));
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Pink"));
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "matched background"));
            ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Pale Grey"));
            press(dlg, ending);
        };
        command(CMD_DEFINE_COLOURS);
        bool set = ending == DID_ACCEPT;
        // The test asks for no repaint after the command, so the new colours must come from the
        // program's own repainting.
        EXPECT_EQ(rowColour(1), rgb(set ? CLR_PINK : CLR_YELLOW)) << ending;
        EXPECT_EQ(rowColour(0), rgb(set ? CLR_PALEGRAY : CLR_WHITE)) << ending;
        EXPECT_EQ(rowColour(2), rgb(set ? CLR_PALEGRAY : CLR_WHITE)) << ending;
    }
}

} // namespace
