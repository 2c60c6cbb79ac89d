// Placeholder bodies, replaced piece by piece by the Qt implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/pm/pm.h"

// Gives the windowing API bodies that link but do nothing: each one ignores its arguments and
// returns 0, which reads as FALSE, a null handle, a null procedure or a count of nothing,
// depending on the return type. No state is kept between calls, so the order of calls makes no
// difference, and nothing is written through a pointer argument. Callers therefore have to set up
// their own output variables before they read them. Several of these functions also have full
// definitions in window.cpp; a program can link just one definition of a function, so a body has
// to leave this file when its real one joins the build.
HAB WinInitialize(ULONG flOptions) { return 0; }
BOOL WinTerminate(HAB hab) { return 0; }
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) { return 0; }
BOOL WinDestroyMsgQueue(HMQ hmq) { return 0; }
// A loop of the usual form, while WinGetMsg returns nonzero, ends at its first test, and pqmsg is
// left as the caller had it.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) { return 0; }
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) { return 0; }
// No window procedure runs. The 0 is the same answer a real procedure gives for a message it did
// not handle, so the caller can't tell the two apart.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }
ERRORID WinGetLastError(HAB hab) { return 0; }
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) { return 0; }
// Returns no frame and leaves both pflCreateFlags and phwndClient untouched, so a client handle
// the caller did not set beforehand stays undefined.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources, PHWND phwndClient) { return 0; }
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams) { return 0; }
BOOL WinDestroyWindow(HWND hwnd) { return 0; }
HWND WinQueryWindow(HWND hwnd, LONG cmd) { return 0; }
HWND WinWindowFromID(HWND hwndParent, ULONG id) { return 0; }
ULONG WinQueryWindowUShort(HWND hwnd, LONG index) { return 0; }
BOOL WinIsWindow(HAB hab, HWND hwnd) { return 0; }
// The null result means there is no earlier procedure to pass messages on to; a subclassing caller
// must test it before calling through it.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) { return 0; }
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) { return 0; }
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) { return 0; }
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) { return 0; }
BOOL WinShowWindow(HWND hwnd, BOOL fShow) { return 0; }
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) { return 0; }
// Returns a length of 0 without putting a terminating zero in the buffer, so the buffer must not
// be read as a string on the strength of this call.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) { return 0; }
LONG WinQueryWindowTextLength(HWND hwnd) { return 0; }
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus) { return 0; }
HWND WinQueryFocus(HWND hwndDesktop) { return 0; }
HWND WinQueryActiveWindow(HWND hwndDesktop) { return 0; }
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd) { return 0; }
HWND WinQueryCapture(HWND hwndDesktop) { return 0; }
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) { return 0; }
// Gives neither a presentation space nor an update rectangle; prclPaint keeps its old contents.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) { return 0; }
BOOL WinEndPaint(HPS hps) { return 0; }
HPS WinGetPS(HWND hwnd) { return 0; }
BOOL WinReleasePS(HPS hps) { return 0; }
BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren) { return 0; }
BOOL WinUpdateWindow(HWND hwnd) { return 0; }
BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor) { return 0; }
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL *prclScroll, const RECTL *prclClip, HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs) { return 0; }
BOOL GpiErase(HPS hps) { return 0; }
BOOL GpiSetColor(HPS hps, LONG lColor) { return 0; }
BOOL GpiSetBackColor(HPS hps, LONG lColor) { return 0; }
BOOL GpiMove(HPS hps, const POINTL *pptl) { return 0; }
LONG GpiLine(HPS hps, const POINTL *pptl) { return 0; }
LONG GpiCharStringPosAt(HPS hps, const POINTL *pptlStart, const RECTL *prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx) { return 0; }
LONG GpiCreateLogFont(HPS hps, PVOID pName, LONG lcid, const FATTRS *pfat) { return 0; }
BOOL GpiSetCharSet(HPS hps, LONG lcid) { return 0; }
// The metrics structure is not filled, so character sizes taken from it after this call are
// whatever the caller stored there.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) { return 0; }
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength, PFONTMETRICS afmMetrics) { return 0; }
HDC GpiQueryDevice(HPS hps) { return 0; }
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) { return 0; }
// Each system value reads as 0, which matters to callers that divide by a screen or character
// size.
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) { return 0; }
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy) { return 0; }
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) { return 0; }
HPOINTER WinQueryPointer(HWND hwndDesktop) { return 0; }
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl) { return 0; }
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, const RECTL *prclClip) { return 0; }
BOOL WinShowCursor(HWND hwnd, BOOL fShow) { return 0; }
BOOL WinDestroyCursor(HWND hwnd) { return 0; }
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout) { return 0; }
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer) { return 0; }
// Returns at once without calling pfnDlgProc, so pCreateParams is not looked at and nothing the
// dialog would have stored is stored.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) { return 0; }
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) { return 0; }
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) { return 0; }
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) { return 0; }
// Nothing is shown and no button is chosen; the caller goes on immediately with 0 as the answer.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) { return 0; }
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) { return 0; }
BOOL WinOpenClipbrd(HAB hab) { return 0; }
BOOL WinCloseClipbrd(HAB hab) { return 0; }
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo) { return 0; }
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt) { return 0; }
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo) { return 0; }
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure) { return 0; }
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) { return 0; }
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwnd) { return 0; }
// The table is not searched, so each lookup gives panel 0, whatever window and item it names.
USHORT pmHelpPanelFor(const HELPTABLE *table, USHORT idWindow, USHORT idItem) { return 0; }
