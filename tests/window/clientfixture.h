// A main window in a frame of its own, created through the windowing layer
// (headless), with a comparison result put in place by running the engine
// directly on small files. Each test starts from the default Settings and a
// fresh window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"

struct MessageBoxSeen {
    std::string text, caption;
    ULONG idWindow, style;
};

class ClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates the frame and its client (again, after the test destroyed it).
    void createWindow();
    // Writes File A and File B into the test's directory, compares them at
    // STAGE_LOAD and hands the result to the window as the worker would.
    void compare(const std::string &textA, const std::string &textB);
    // Reports the current request as done (after the engine has run).
    void reportDone();
    // Runs the engine at `stage` for the pending request, then reports done.
    void runPending(USHORT stage);

    // Sizes the frame so that the client is cx by cy pixels.
    void sizeClient(LONG cx, LONG cy);
    // Sizes the client so that the text area holds `rows` whole rows (and
    // part of one more) and `columns` whole columns.
    void sizeForPage(LONG rows, LONG columns);
    void process();
    // Puts the cursor on composite (or view) position `row`.
    void cursorTo(LONG row);
    void command(USHORT id);
    void key(USHORT vk);
    // Invalidates the whole client and repaints it.
    void repaint();

    ULONG pixel(LONG x, LONG y);
    ULONG rgb(LONG colourIndex);
    // Pixel rows of text row r.
    LONG rowBottom(LONG row);
    LONG rowTop(LONG row);
    // Whether any pixel of the text row, from x0 to x1, differs from `rgb`.
    bool rowHasOtherThan(LONG row, LONG x0, LONG x1, ULONG rgbValue);

    // Menu item attributes under `mask`.
    USHORT itemAttr(USHORT id, USHORT mask);
    std::string windowText(HWND hwnd);
    std::string profilePath();
    std::string tempDir;
    std::string pathA, pathB;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
};

// Message boxes shown during the test (answered with boxAnswer) and modal
// dialogs opened (ended at once with dialogAnswer).
extern std::vector<MessageBoxSeen> boxesSeen;
extern ULONG boxAnswer;
extern std::vector<ULONG> dialogsSeen;
extern ULONG dialogAnswer;

// A file of `count` lines "<prefix><n>\n".
std::string numberedLines(const std::string &prefix, int count, int first = 1);
