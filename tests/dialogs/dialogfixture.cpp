/*
 * Drives modal dialogs from tests and reads back what their controls have painted. A test stores a
 * script under a dialog's id and then calls the function that opens the dialog; the script works
 * the controls while the dialog is open and has to end it, and the call returns the dialog's
 * result. Scripts and the list of opened dialogs are shared by the suite and cleared around each
 * test. Painted controls are captured as pixel arrays and judged by background and ink.
 */
#include "tests/dialogs/dialogfixture.h"

#include <algorithm>
#include <cstdlib>

#include "editing/editing.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"

void DialogTest::SetUpTestSuite()
{
    ClientTest::SetUpTestSuite();
    installDialogHook();
    if (!hwndHelp) createHelpForTests();
}

void DialogTest::SetUp()
{
    dialogScripts.clear();
    dialogsOpened.clear();
    ClientTest::SetUp();
}

void DialogTest::TearDown()
{
    // A script left over means its dialog did not open. The check does not stop the function, so
    // the cleanup below still runs.
    EXPECT_TRUE(dialogScripts.empty()) << "a dialog that was expected did not open";
    dialogScripts.clear();
    pmtestSetDesktopFixedFont(nullptr);
    ClientTest::TearDown();
}

void DialogTest::restartWindow()
{
    WinDestroyWindow(frame);
    process();
    layout = WindowLayout{};
    createWindow();
}

ULONG DialogTest::runFontDialog(DialogScript script)
{
    dialogScripts[IDD_FONT] = std::move(script);
    return setFontUsed(frame);
}

ULONG DialogTest::runColourDialog(DialogScript script)
{
    dialogScripts[IDD_COLOURS] = std::move(script);
    return defineColours(frame);
}

void DialogTest::press(HWND dialog, USHORT button)
{
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(button), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}

std::vector<FONTMETRICS> DialogTest::reportedFonts()
{
    HPS hps = WinGetPS(hwndClient);
    LONG none = 0;
    // Asking for no fonts returns how many there are; the second call fetches them. An error gives
    // a negative count and so an empty list.
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &none, sizeof(FONTMETRICS), nullptr);
    std::vector<FONTMETRICS> fonts(count > 0 ? count : 0);
    LONG wanted = count;
    if (count > 0) GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), fonts.data());
    WinReleasePS(hps);
    return fonts;
}

bool ControlImage::has(ULONG rgb) const
{
    return std::find(pixels.begin(), pixels.end(), rgb) != pixels.end();
}

LONG ControlImage::inkRows() const
{
    LONG rows = 0;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            if (at(x, y) != background()) {
                ++rows;
                break;
            }
    return rows;
}

static int channel(ULONG rgb, int shift)
{
    return (int)((rgb >> shift) & 0xFF);
}

// Takes the pixel farthest from the background as the ink and accepts it if it lies at least
// halfway towards `rgb`, with each channel within 40 of that line. For blue on white, a pixel of
// 60, 60, 255 has share 195 / 255 = 0.76 and passes. An image without ink has share 0 and fails.
bool ControlImage::inkIs(ULONG rgb) const
{
    ULONG back = background();
    auto distance = [back](ULONG p) {
        long d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(channel(p, shift) - channel(back, shift));
        return d;
    };
    ULONG ink = back;
    for (ULONG p : pixels)
        if (distance(p) > distance(ink)) ink = p;
    double along = 0, length = 0;
    for (int shift : {0, 8, 16}) {
        double wanted = channel(rgb, shift) - channel(back, shift);
        along += wanted * (channel(ink, shift) - channel(back, shift));
        length += wanted * wanted;
    }
    if (length == 0) return false;
    double share = along / length;
    if (share < 0.5) return false;
    for (int shift : {0, 8, 16}) {
        double expected = channel(back, shift) + share * (channel(rgb, shift) - channel(back, shift));
        if (std::abs(expected - channel(ink, shift)) > 40) return false;
    }
    return true;
}

ControlImage imageOf(HWND control)
{
    pmtestProcessEvents();
    ControlImage image;
    RECTL r;
    if (!WinQueryWindowRect(control, &r)) return image;
    image.width = r.xRight - r.xLeft;
    image.height = r.yTop - r.yBottom;
    for (LONG y = image.height - 1; y >= 0; --y)
        for (LONG x = 0; x < image.width; ++x) {
            // A filler that is no 24-bit colour, so a pixel left unread stands out.
            ULONG rgb = 0xDEADBEEF;
            pmtestQueryPixel(control, x, y, &rgb);
            image.pixels.push_back(rgb);
        }
    return image;
}

bool focusArrives(HWND dialog, ULONG id)
{
    HWND control = WinWindowFromID(dialog, id);
    for (int tries = 0; tries < 50; ++tries) {
        if (WinQueryFocus(HWND_DESKTOP) == control) return true;
        pmtestProcessEvents();
    }
    return false;
}
