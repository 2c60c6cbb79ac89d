// The window fixture with what the editing tests read and drive: the
// composite's lines, presses and moves of button 1 on text rows, the
// desktop clipboard and the save dialog.
#pragma once

#include "tests/window/clientfixture.h"

#include <string>
#include <vector>

class EditTest : public ClientTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The composite's lines in order (line table indexes) and their bytes.
    std::vector<LONG> compositeLines();
    std::string lineText(LONG line);
    std::vector<std::string> compositeTexts();
    // Line table indexes of the marked composite lines.
    std::vector<LONG> markedLines();
    // Marks the composite lines at positions `rows` (1-based).
    void markPositions(const std::vector<LONG> &rows);
    // The composite line at view position `row` (1-based).
    LONG lineAtRow(LONG row);

    // Pointer y in the middle of text row r (0 = top row).
    LONG rowY(LONG r);
    void press(LONG r);
    void moveTo(LONG y);
    void moveToRow(LONG r);
    void release();
    // Puts the desktop pointer at x, y of the client (PM coordinates).
    void pointerAt(LONG x, LONG y);

    // The desktop clipboard: text as another program puts it there, the
    // text another program reads, Velk's exact bytes.
    void setClipboardText(const std::string &utf8);
    std::string clipboardText();
    std::string clipboardVelkBytes();

  public:
    // The next save dialog answers with `path` (empty: cancel) and records
    // the path it started on.
    static std::string saveAnswer, saveOffered;
    static int saveDialogs;
};

std::string readFile(const std::string &path);
void writeFileBytes(const std::string &path, const std::string &bytes);
