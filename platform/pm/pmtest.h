// Test support for the windowing layer: read what a window shows and answer
// modal dialogs and message boxes without a user. Qt-free like pm.h.
#pragma once

#include "platform/pm/pm.h"

// The colour (0xRRGGBB) of pixel x, y (PM coordinates, origin bottom left) of
// a window: for a client window its backing image, for a control what it
// draws. Returns FALSE outside the window.
BOOL pmtestQueryPixel(HWND hwnd, LONG x, LONG y, ULONG *rgb);
// Pixels x to x+count-1 of row y at once, into rgb[0..count-1]: a control
// is drawn once for them all, not once a pixel.
BOOL pmtestQueryPixelRow(HWND hwnd, LONG x, LONG y, LONG count, ULONG *rgb);

// A client window's backing image at the resolution of the screen: its
// device pixel ratio, and the colour of device pixel x, y (origin bottom
// left, counted in device pixels).
double pmtestDevicePixelRatio(HWND hwnd);
BOOL pmtestQueryDevicePixel(HWND hwnd, LONG x, LONG y, ULONG *rgb);

// Stands in for the desktop's fixed-pitch font setting ("size.face", as
// PP_FONTNAMESIZE; nullptr gives the desktop's own back). The display fonts
// are listed again, so that the list offers that size.
void pmtestSetDesktopFixedFont(PCSZ nameSize);

// Stands in for the desktop's theme: its window background and text
// colours (0xRRGGBB; the other colours Qt derives from them), as a dark
// theme gives; the reset brings the desktop's own palette back.
void pmtestSetDesktopPalette(ULONG windowRGB, ULONG textRGB);
void pmtestResetDesktopPalette(void);

// The RGB value a colour index stands for.
ULONG pmtestColourRGB(LONG lColor);

// Called each time a modal dialog (WinDlgBox / WinProcessDlg) has opened and
// its loop runs; the hook sends it messages and ends it with WinDismissDlg.
typedef void (*PMTEST_DIALOGHOOK)(HWND hwndDlg, ULONG idDlg);
void pmtestSetDialogHook(PMTEST_DIALOGHOOK hook);

// Called instead of showing a message box; returns the MBID_* answer.
typedef ULONG (*PMTEST_MESSAGEBOXHOOK)(PCSZ text, PCSZ caption, ULONG idWindow, ULONG flStyle);
void pmtestSetMessageBoxHook(PMTEST_MESSAGEBOXHOOK hook);

// Called each time a message box has been built and shown and its loop
// runs, when no PMTEST_MESSAGEBOXHOOK takes its place: for tests that need
// the real box. The hook ends it with WinDismissDlg and an MBID_* value.
typedef void (*PMTEST_SHOWNBOXHOOK)(HWND hwndBox, PCSZ text);
void pmtestSetShownBoxHook(PMTEST_SHOWNBOXHOOK hook);

// Called instead of showing the file dialog; fills pfild->szFullFile and
// returns DID_OK or DID_CANCEL.
typedef LONG (*PMTEST_FILEDIALOGHOOK)(PFILEDLG pfild);
void pmtestSetFileDialogHook(PMTEST_FILEDIALOGHOOK hook);

// Runs the event loop until nothing is pending (posted messages, paints).
void pmtestProcessEvents(void);

// Presses a key as the keyboard would, on the window that has the focus in
// the top-level window of hwnd: vk a VK_* code or 0, ch a character or 0,
// fs the KC_SHIFT / KC_CTRL / KC_ALT modifiers.
void pmtestPressKey(HWND hwnd, USHORT vk, CHAR ch, USHORT fs);

// Clicks mouse button 1 at x, y of a window (PM coordinates): a press, then
// a release.
void pmtestClick(HWND hwnd, LONG x, LONG y);
void pmtestDoubleClick(HWND hwnd, LONG x, LONG y);
// How long after its window was activated a press still counts as the
// activating click (pmPressActivatesWindow); the default is 250 ms.
void pmtestSetActivationClickTime(ULONG ms);
// Drags with button 1 held from x0, y0 to x1, y1 of a window (PM
// coordinates): a press, moves in small steps, a release at the end.
void pmtestDrag(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1);

// A scroll bar as drawn: the thumb and the trough it moves in, in the scroll
// bar's own PM coordinates.
BOOL pmtestScrollBarParts(HWND hwndScrollBar, PRECTL thumb, PRECTL trough);

// The help window: the panel it shows (0 when hidden), its text, and
// following its n-th link (0-based) as a click would.
USHORT pmtestHelpPanel(HWND hwndHelpInstance);
LONG pmtestHelpText(HWND hwndHelpInstance, LONG cchMax, PSZ buffer);
BOOL pmtestFollowHelpLink(HWND hwndHelpInstance, ULONG n);
// The help window's place on the desktop (PM coordinates: origin at the
// screen's bottom left); FALSE when it has never been shown.
BOOL pmtestHelpWindowRect(HWND hwndHelpInstance, PRECTL prcl);
// Presses the help window's Back button; FALSE when there is nothing to go back to.
BOOL pmtestHelpBack(HWND hwndHelpInstance);

// The text cursor: its rectangle and window, whether it is shown.
BOOL pmtestQueryCursor(HWND *phwnd, PRECTL prcl, BOOL *pfShown);

// The text of menu item id of a frame's menu bar (with "~" and "\t" as in
// the resource), 0 when there is no such item.
LONG pmtestMenuItemText(HWND hwndFrame, USHORT id, LONG cchMax, PSZ buffer);
// Opens pull-down id of the frame's menu bar as a user would (WM_INITMENU
// first), then closes it again.
BOOL pmtestOpenMenu(HWND hwndFrame, USHORT id);
// How menu item id shows a check mark: 0 it has no room for one (not a
// toggle), 1 a toggle without the mark, 2 a toggle with the mark.
ULONG pmtestMenuItemCheckState(HWND hwndFrame, USHORT id);
// Chooses menu item id as a user would.
BOOL pmtestChooseMenuItem(HWND hwndFrame, USHORT id);
