// Internal interfaces between the main window's files: layout, painting,
// scrolling, commands, the overview strip and marking.
#pragma once

#include "window/client.h"

// formatLine writes at most this many characters (columns) into lineBuffer;
// a character of the display text may take up to 4 bytes (UTF-8).
#define LINE_CHARS        512
#define LINE_BUFFER_BYTES (LINE_CHARS * 4)

// Least width in characters of the line-number column; it grows to the
// digits of the largest line number (numberColumns).
#define NUMBER_CHARS 5

// Timer that drives the auto-scroll of a marking drag.
#define TIMER_AUTOSCROLL 0x7FFE
// Timer that ends a note in the title line.
#define TIMER_TITLE_NOTE 0x7FFD

extern CHAR lineBuffer[LINE_BUFFER_BYTES];

// layout.cpp: creation and sizing.
MRESULT createClient(HWND hwnd);
MRESULT sizeClient(HWND hwnd, MPARAM mp2);
void showGpiError(PCSZ call);
// The text cursor's place: the mark column of the cursor row.
LONG cursorX(void);
LONG cursorY(void);
// The text area (x 0..textWidth, y scrollBarHeight..textTop).
RECTL textAreaRect(void);

// paint.cpp
// Formats `line` into lineBuffer from text column `leftColumn`; returns the
// bytes written (at most LINE_CHARS characters) and the line's colours.
LONG formatLine(LONG line, LONG leftColumn, LONG *foreground, LONG *background);
MRESULT paintClient(HWND hwnd);

// inlinepaint.cpp: changed characters inside lines.
// The stronger shade of an RGB background that marks changed characters,
// moved toward the row's RGB text colour.
ULONG changedShade(ULONG background, ULONG foreground);
// Draws the row of `line` (formatted into lineBuffer, `bytes` long, from
// text column `leftColumn`) into `row` from `start` in the given colours,
// its changed runs on the shade. FALSE, having drawn nothing, when the line
// is in no changed pair or the marks are switched off.
BOOL paintChangedRow(HPS hps, LONG line, LONG leftColumn, LONG foreground, LONG background, const RECTL &row,
                     const POINTL &start, LONG bytes);

// columns.cpp: the horizontal scroll range in drawn columns.
// The text columns `line` takes when drawn with tabs of `tabWidth` blanks,
// at most `limit`.
LONG lineTextColumns(LONG line, LONG tabWidth, LONG limit);
// The widest line's drawn width, the fixed columns shown included, at most
// LINE_CHARS; measured again when the line table, its number of entries or
// the tab width has changed.
LONG widestLine(void);
// A new comparison result: the next widestLine measures again.
void forgetWidestLine(void);
// Width of the line-number column: the digits of the larger file's line
// count, at least NUMBER_CHARS.
LONG numberColumns(void);
// The columns in front of a line's text: the line number when shown, the
// mark and the separator.
LONG fixedColumns(void);

// scroll.cpp
// Sets the vertical bar's position, range and thumb for a view of `n` lines
// from the current view's top row, scaled onto the bar's 16-bit range.
void refreshVerticalBar(LONG n);
void moveCursor(HWND hwnd, LONG delta);
void scrollColumns(HWND hwnd, LONG delta);
MRESULT verticalScroll(HWND hwnd, MPARAM mp2);
MRESULT horizontalScroll(HWND hwnd, MPARAM mp2);
// Moves the page by `delta` rows; the cursor keeps its line while that
// stays on the page, else it goes to the page's nearest whole row.
void scrollRows(HWND hwnd, LONG delta);
// WM_WHEEL: three rows (or columns, sideways) per notch.
MRESULT wheelScroll(HWND hwnd, MPARAM mp2);

// keys.cpp: WM_CHAR, the keys that are not commands.
MRESULT keyPressed(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// titlenote.cpp: a note shown in the title line for a few seconds.
// Shows string `stringId` in the title line until the timer of `hwnd` (the
// client) ends it, or the next key, command or title does.
void showTitleNote(HWND hwnd, ULONG stringId);
// The view's title is shown again, if a note stands in its place.
void endTitleNote(void);
// The title line is being set: a note shown is over (its timer stops).
void forgetTitleNote(void);

// navigate.cpp
// Moves the cursor to the start of the next (direction > 0) or previous
// difference of the current view and centres the page on it; when there is
// none that way the cursor stays and the title line says so for a moment.
void gotoDifference(HWND hwnd, LONG direction);
// A button-1 press at x, y: on the overview strip it moves the cursor to
// the lines drawn under the press and returns TRUE.
BOOL overviewClick(HWND hwnd, LONG x, LONG y);

// viewindex.cpp: places in a view found without walking it from its start.
// The line at view position `row` of the current view (0 outside the view).
LONG lineAtRow(LONG row);
// The nearest position after (direction > 0) or before `row` at which a
// difference starts in the current view; 0 when there is none that way.
LONG differenceRow(LONG row, LONG direction);
// Whether `line`, shown after `before` (0: none), starts a difference.
BOOL startsDifference(LONG before, LONG line);

// commands.cpp
MRESULT doCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT initMenu(HWND hwnd, MPARAM mp1);
MRESULT closeClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT saveApplication(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT compareFailed(HWND hwnd, MPARAM mp1);
MRESULT compareDone(HWND hwnd, MPARAM mp1);
BOOL confirmDiscardEdits(HWND hwnd);
// The close question when the edited composite is still in memory: Yes
// saves it, No gives it up; TRUE to go on, FALSE (Cancel, or a save that did
// not happen) to stay.
BOOL confirmCloseEdits(HWND hwnd);
void setEditItemsDisabled(BOOL disabled);
void switchView(HWND hwnd, USHORT view);
// Stores the settings (the font in use folded in) in the profile: when one
// changes, at the end and when the system asks. A failure is told once a
// session.
void saveState(void);

// storeproblem.cpp
// Shows why the profile could not be written, the first time in a session
// that a store failed; nothing when every store since the last call
// succeeded.
void reportStoreProblem(void);
// A new session (its client window): the next failure is told again.
void forgetStoreProblem(void);

// overview.cpp
LONG drawOverviewBlock(HPS hps, LONG h, LONG first, LONG last);
void drawOverview(HPS hps, LONG h);
// A new result: the strip lists its blocks and runs again when next drawn.
void forgetOverview(void);
void startMarkers(void);
void collectMarker(LONG line);
void drawMarkers(HWND hwnd);

// The page markers collected by the last paint's row walk.
struct OverviewMarkers {
    LONG firstA, lastA, firstB, lastB;
};
extern OverviewMarkers markers;

// marking.cpp: marking composite lines with the mouse and the Space key.
// Each returns TRUE when it acted on the message.
BOOL markingButtonDown(HWND hwnd, MPARAM mp1);
BOOL markingMouseMove(HWND hwnd, MPARAM mp1);
BOOL markingButtonUp(HWND hwnd);
BOOL markingTimer(HWND hwnd);
void toggleCursorMark(HWND hwnd);
// Shift with a cursor key in the composite: moves the cursor by `delta` rows
// and extends the marks from the line where the keys began as a drag would.
void extendMarks(HWND hwnd, LONG delta);
// The next Shift and cursor key starts a new extension at the cursor line.
void endMarkExtension(void);
