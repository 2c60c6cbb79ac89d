// Finding a text in the shown view: the text and its options, the search
// that walks the view's lines in steps, the found text the painter marks,
// and the modeless Find dialog.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// Bytes of the text to find (UTF-8; the entry field takes 255 characters).
#define FIND_TEXT_BYTES 1024
#define FIND_TEXT_CHARS 255

// The window's message for one step of a search; mp1 the search's number.
#define WMU_FIND_STEP 0x1040

// A prepared text to find. Without Match case, A-Z and the capital letters
// of Latin-1 (U+00C0..U+00DE but U+00D7), of Greek (U+0391..U+03A9) and of
// Cyrillic (U+0400..U+042F) match their small letters; every folded pair
// has the same number of bytes, so a match is as long as the text.
//
// With Whole word or Regular expression the text is a pattern compiled by
// the platform (PCRE2's syntax; Whole word alone matches the text as it
// is), and matches may be of any length.
struct FindPattern {
    UCHAR bytes[FIND_TEXT_BYTES];
    LONG length;
    BOOL matchCase;
    ULONG codes[FIND_TEXT_BYTES]; // folded characters (without Match case)
    LONG codeCount;
    UCHAR startsMatch[256]; // bytes a match may begin with
    HPATTERN compiled;      // the pattern, or NULLHANDLE: the bytes are matched
};

void prepareFindPattern(FindPattern *pattern, const CHAR *text, LONG length, BOOL matchCase);
// Prepares the text as prepareFindPattern does, or as a pattern when
// `wholeWord` or `expression` asks for one. A pattern that does not compile
// gives FALSE and its reason in `error`. The compiled pattern belongs to
// `pattern` until releaseFindPattern; copies of the record share it.
BOOL prepareFindOptions(FindPattern *pattern, const CHAR *text, LONG length, BOOL matchCase, BOOL wholeWord,
                        BOOL expression, PSZ error, LONG errorSize);
void releaseFindPattern(FindPattern *pattern);
// The offset of the first match in text..end that starts at `from` or
// later, -1 when there is none; *matchLength (when given) its length.
LONG findFirstMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG from,
                    LONG *matchLength = nullptr);
// The offset of the last match in text..end that starts before `before`,
// -1 when there is none; *matchLength (when given) its length.
LONG findLastMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG before,
                   LONG *matchLength = nullptr);
// The same for a compiled pattern (findpattern.cpp).
LONG findPatternMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG from, LONG before,
                      BOOL last, LONG *matchLength);
// The part of line `line` that is searched and drawn: its bytes up to the
// first CR or LF.
const UCHAR *visibleTextEnd(LONG line);

#define FIND_IDLE      0
#define FIND_RUNNING   1
#define FIND_FOUND     2
#define FIND_NOT_FOUND 3

// One search through the current view, from the cursor row round to it
// again. Rows are positions in the view, lines line table indexes.
struct FindSearch {
    FindPattern pattern;
    LONG direction; // 1 next, -1 previous
    LONG rows;      // the view's line count
    LONG row, line; // the row to look at next and its line
    LONG firstFrom; // on the first row: forward, the first offset a match may
                    // start at; backward, the offset matches start before
    LONG visited;   // rows looked at; the start row comes again as row rows + 1
    BOOL wrapped;   // passed the view's end (or start)
    LONG state;     // FIND_*
    LONG foundRow, foundLine, foundOffset, foundLength;
};

// Starts `search` for `pattern` in the current view from row `startRow`
// (line `startLine`); `from` as firstFrom (-1: the whole line).
void beginSearch(FindSearch *search, const FindPattern *pattern, LONG direction, LONG startRow,
                 LONG startLine, LONG from);
// Looks at up to `rowLimit` more rows; returns the search's state.
LONG searchRows(FindSearch *search, LONG rowLimit);

// The found text the painter marks: a run of bytes of one line in one view.
struct FoundText {
    USHORT view;
    LONG line; // 0: nothing is marked
    LONG offset, length;
};
extern FoundText foundText;

// The text and the check boxes of the Find dialog; the keys search with
// them.
extern CHAR findText[FIND_TEXT_BYTES];
extern BOOL findMatchCase;
extern BOOL findWholeWord;
extern BOOL findExpression;

// Most rows a step looks at (besides its time budget of a few
// milliseconds); tests lower it to see a search take several steps.
extern LONG findStepRows;
// The search in progress or last finished.
extern FindSearch currentSearch;
extern ULONG currentSearchNumber;

// Searches the current view for findText, from the cursor line, in steps
// posted to the window; the outcome moves the cursor and marks the text.
void startFind(HWND hwnd, LONG direction);
// Stops a search in progress (a view switch, any other command).
void cancelFind(void);
// Stops it and forgets the found text: the line table is being rebuilt.
void forgetFind(void);
// WMU_FIND_STEP.
MRESULT findStep(HWND hwnd, MPARAM mp1);
// Draws the found text over the row just drawn when `line` holds it, on a
// band that stands out from the row in a text that reads on the band:
// `row` the row's rectangle, `baseline` its text's.
void drawFoundRun(HPS hps, const RECTL *row, LONG baseline, LONG line);
// The colours of the mark on a row drawn in `foreground` on `background`:
// the band the row's text colour (black or white where that would not show
// on the row), the text black or white, whichever reads better on the band.
void foundRunColours(HPS hps, LONG foreground, LONG background, LONG *text, LONG *band);

// The Find dialog (template IDD_FIND), modeless: Ctrl+F shows it.
MRESULT FINDDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Shows the dialog (made on first use) and puts the focus in its text.
void showFindDialog(HWND hwndClient);
BOOL findDialogShown(void);
// The dialog's note (string id, 0 for none); a text that ends in a blank
// gets findText appended.
void setFindNote(ULONG stringId);
// The same with `detail` appended instead of findText.
void setFindNoteWith(ULONG stringId, PCSZ detail);
// Takes the dialog down with its window.
void destroyFindDialog(void);
extern HWND hwndFind;
