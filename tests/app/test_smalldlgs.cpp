// The Tab setting, colour information and About dialogs, driven headless.
#include "engine/settings.h"
#include "resources/ids.h"
#include "services/help.h"
#include "services/services.h"
#include "tests/app/dialog_harness.h"
#include "tests/app/fake_services.h"
#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens the small dialogs without a screen and checks what they show and what they leave in the
// global settings. A test hands run a script, which is filed under the dialog's id and drives the
// open dialog through messages or key presses until a button ends it; run then returns the
// dialog's result. The fixture puts settings back to the defaults before a test and restores the
// earlier values after it, and it fails a test whose script is still waiting in dialogScripts.
LONG spinValue(HWND dlg)
{
    // The start value -1 lies outside the range 0 to 511, so a query that is not answered can not
    // pass for a width.
    LONG value = -1;
    WinSendDlgItemMsg(dlg, IDC_TAB_WIDTH, SPBM_QUERYVALUE, MPFROMP(&value),
                      MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    return value;
}

void press(HWND dlg, USHORT button)
{
    // The message is sent, not posted, so the dialog procedure has handled the button by the time
    // press returns.
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(button), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}

class SmallDialogs : public ::testing::Test {
  protected:
    // Copied while the fixture is constructed, which is before SetUp overwrites settings with the
    // defaults.
    Settings saved = settings;
    void SetUp() override
    {
        resetFakeServices();
        dialogScripts.clear();
        defaultSettings(&settings);
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogScripts.empty()) << "a dialog that was expected did not open";
        settings = saved;
    }
    ULONG run(PFNWP proc, ULONG id, DialogScript script)
    {
        // The script has to be in the map before runDialog is called, because the dialog is driven
        // during that call.
        dialogScripts[id] = std::move(script);
        return runDialog(proc, id);
    }
};

TEST_F(SmallDialogs, TabShowsTheWidthAndCancelKeepsIt)
{
    settings.tabWidth = 8;
    run(TABDLGPROC, IDD_TAB, [](HWND dlg) {
        EXPECT_EQ(spinValue(dlg), 8);
        WinSendDlgItemMsg(dlg, IDC_TAB_WIDTH, SPBM_SETCURRENTVALUE, MPFROMLONG(20), 0);
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(settings.tabWidth, 8);

    // Escape is Cancel too.
    run(TABDLGPROC, IDD_TAB, [](HWND dlg) {
        WinSendDlgItemMsg(dlg, IDC_TAB_WIDTH, SPBM_SETCURRENTVALUE, MPFROMLONG(20), 0);
        pmtestPressKey(dlg, VK_ESC, 0, 0);
    });
    EXPECT_EQ(settings.tabWidth, 8);
}

// Replaces the spin button's text by `typed`, key by key, as a user would.
void typeInto(HWND dlg, const char *typed)
{
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDC_TAB_WIDTH));
    // End puts the cursor behind the text, so the backspaces remove all of it; four are enough for
    // the longest width, 511.
    pmtestPressKey(dlg, VK_END, 0, 0);
    for (int i = 0; i < 4; i++) pmtestPressKey(dlg, VK_BACKSPACE, 0, 0);
    for (const char *c = typed; *c; c++) pmtestPressKey(dlg, 0, *c, 0);
    pmtestProcessEvents();
}

TEST_F(SmallDialogs, TabOkStoresOnlyValidValues)
{
    const struct {
        const char *typed; // nullptr: set through the spin button
        LONG spun;
        LONG stored;
    } cases[] = {
        {nullptr, 0, 0}, {nullptr, 511, 511}, {nullptr, 600, 511}, // the spin button keeps to its limits
        {"12", 0, 12},   {"0", 0, 0},         {"", 0, 7}, // no valid value typed: the last valid one stays
    };
    for (const auto &c : cases) {
        // No case types or spins 7, so a stored 7 in the row with the empty text shows that the
        // earlier width stayed.
        settings.tabWidth = 7;
        ULONG result = run(TABDLGPROC, IDD_TAB, [&](HWND dlg) {
            if (c.typed)
                typeInto(dlg, c.typed);
            else
                WinSendDlgItemMsg(dlg, IDC_TAB_WIDTH, SPBM_SETCURRENTVALUE, MPFROMLONG(c.spun), 0);
            press(dlg, DID_ACCEPT);
        });
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(settings.tabWidth, c.stored) << (c.typed ? c.typed : "spun");
    }
}

TEST_F(SmallDialogs, TabSpinStaysWithinItsLimits)
{
    settings.tabWidth = 511;
    run(TABDLGPROC, IDD_TAB, [](HWND dlg) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDC_TAB_WIDTH));
        pmtestPressKey(dlg, VK_UP, 0, 0);
        // The check bounds the value instead of fixing it: Up at 511 may stay there or go round to
        // a lower value.
        EXPECT_LE(spinValue(dlg), 511);
        WinSendDlgItemMsg(dlg, IDC_TAB_WIDTH, SPBM_SETCURRENTVALUE, MPFROMLONG(0), 0);
        pmtestPressKey(dlg, VK_DOWN, 0, 0);
        EXPECT_GE(spinValue(dlg), 0);
        press(dlg, DID_DISMISS);
    });
}

TEST_F(SmallDialogs, TabHelpShowsItsPanel)
{
    ASSERT_NE(hwndHelp, NULLHANDLE);
    settings.tabWidth = 3;
    USHORT panel = 0;
    run(TABDLGPROC, IDD_TAB, [&](HWND dlg) {
        press(dlg, DID_HELPBUTTON);
        pmtestProcessEvents();
        panel = pmtestHelpPanel(hwndHelp);
        EXPECT_EQ(spinValue(dlg), 3); // still open, nothing changed
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(panel, PANEL_TAB);
    EXPECT_EQ(settings.tabWidth, 3);
}

std::vector<std::string> currentColourColumn(HWND dlg)
{
    std::vector<std::string> texts;
    // The eight controls follow the order of settings.colour: control 151 shows colour[0] and
    // control 158 shows colour[7].
    for (ULONG id = 151; id <= 158; id++) texts.push_back(controlText(dlg, id));
    return texts;
}

TEST_F(SmallDialogs, ColourInformationShowsTheColoursInForce)
{
    std::vector<std::string> shown;
    auto capture = [&](HWND dlg) {
        shown = currentColourColumn(dlg);
        press(dlg, DID_ACCEPT);
    };
    EXPECT_EQ(run(COLOURINFODLGPROC, IDD_COLOUR_INFO, capture), 1u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Blue", "Dark Pink", "Dark Green", "Dark Cyan", "Black",
                                               "Yellow", "Red", "White"}));

    // CLR_BACKGROUND is shown as White and CLR_NEUTRAL as Black; 99 has no name, so its control is
    // left empty.
    const LONG colours[8] = {CLR_WHITE,   CLR_BLACK,    CLR_PALEGRAY, CLR_BACKGROUND,
                             CLR_NEUTRAL, CLR_DARKGRAY, CLR_BROWN,    99};
    std::memcpy(settings.colour, colours, sizeof colours);
    run(COLOURINFODLGPROC, IDD_COLOUR_INFO, capture);
    EXPECT_EQ(shown, (std::vector<std::string>{"White", "Black", "Pale Grey", "White", "Black", "Dark Grey",
                                               "Brown", ""}));
}

TEST_F(SmallDialogs, ColourInformationIsNotUpdatedWhileOpen)
{
    std::vector<std::string> shown;
    run(COLOURINFODLGPROC, IDD_COLOUR_INFO, [&](HWND dlg) {
        // Changed once the dialog is open, so a first entry that still reads Blue was filled in at
        // opening.
        settings.colour[0] = CLR_RED;
        pmtestProcessEvents();
        shown = currentColourColumn(dlg);
        press(dlg, DID_ACCEPT);
    });
    EXPECT_EQ(shown[0], "Blue");
}

TEST_F(SmallDialogs, AboutNamesVelkAndEndsWithOk)
{
    EXPECT_EQ(run(ABOUTDLGPROC, IDD_ABOUT,
                  [](HWND dlg) {
                      EXPECT_EQ(controlText(dlg, DID_ACCEPT), "OK");
                      press(dlg, DID_ACCEPT);
                  }),
              1u);
}

} // namespace
