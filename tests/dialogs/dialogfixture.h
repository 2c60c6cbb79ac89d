// The main window of the window tests with the dialogs of the Options menu
// run for real: each test scripts the dialog it opens (tests/app's dialog
// harness), reads its lists and the pixels of its controls, and sees what
// the window and Settings make of the outcome.
#pragma once

#include <string>
#include <vector>

#include "tests/app/dialog_harness.h"
#include "tests/window/clientfixture.h"

class DialogTest : public ClientTest {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Takes the window down and makes it again, as a new start of the
    // program does with the Settings as they are now.
    void restartWindow();
    // Runs the Set Font Used / Colour definition dialog as the Options menu
    // does, with `script` driving it; returns the dialog's result.
    ULONG runFontDialog(DialogScript script);
    ULONG runColourDialog(DialogScript script);
    // A push button of an open dialog, pressed.
    static void press(HWND dialog, USHORT button);

    // The fonts the platform reports, in its order.
    static std::vector<FONTMETRICS> reportedFonts();
};

// What a control shows: its pixels (0xRRGGBB) row by row from the top.
struct ControlImage {
    LONG width = 0, height = 0;
    std::vector<ULONG> pixels;
    ULONG at(LONG x, LONG yFromTop) const { return pixels[yFromTop * width + x]; }
    // The colour of the control's edge (its background).
    ULONG background() const { return at(0, 0); }
    // Whether some pixel has exactly this colour.
    bool has(ULONG rgb) const;
    // How many pixel rows hold something other than the background.
    LONG inkRows() const;
    // Whether the text is drawn in `rgb`: the pixel that differs most from
    // the background lies at least half way from it to `rgb` and on the way
    // there (smoothed edges blend text and background).
    bool inkIs(ULONG rgb) const;
};
ControlImage imageOf(HWND control);

// Whether control `id` of the dialog has the focus once the events that
// move it have been handled (focus moves through the event loop).
bool focusArrives(HWND dialog, ULONG id);
