// Velk's windowing layer: the Presentation Manager services the window, the
// dialogs and start-up call, under their PM names, implemented over Qt 6
// Widgets in platform/pm/*.cpp. This header has no Qt in it, so the resource
// tables (plain data) and the engine's tests can include it.
//
// Conventions kept from PM:
// - coordinates have their origin at the bottom left of a window, y grows
//   upwards; rectangles include their left and bottom edge and exclude their
//   right and top edge;
// - window procedures are plain functions; WinSendMsg calls the procedure
//   directly (window thread only), WinPostMsg is safe from any thread and is
//   delivered through the event loop;
// - texts are bytes; they are decoded for display as UTF-8, a byte that is not
//   valid UTF-8 showing as its code page 437 glyph.
#pragma once

#include "platform/base.h"

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------

typedef const CHAR *PCCH;
typedef LHANDLE HWND;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HPOINTER;
typedef LHANDLE HRGN;
typedef ULONG ERRORID;
typedef HWND *PHWND;

typedef void *MPARAM;
typedef void *MRESULT;

#define EXPENTRY
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
} QMSG, *PQMSG;

// A window's position and size within its parent.
typedef struct _SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
} SWP, *PSWP;

// ---------------------------------------------------------------------------
// Parameter packing
// ---------------------------------------------------------------------------

#define MPVOID               ((MPARAM)0)
#define MPFROMP(p)           ((MPARAM)(p))
#define MPFROMHWND(h)        ((MPARAM)(std::uintptr_t)(h))
#define MPFROMSHORT(s)       ((MPARAM)(std::uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(std::uintptr_t)((ULONG)(USHORT)(s1) | ((ULONG)(USHORT)(s2) << 16)))
#define MPFROMLONG(l)        ((MPARAM)(std::uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp)  ((PVOID)(mp))
#define HWNDFROMMP(mp)   ((HWND)(std::uintptr_t)(mp))
#define CHAR1FROMMP(mp)  ((UCHAR)((std::uintptr_t)(mp)))
#define CHAR2FROMMP(mp)  ((UCHAR)((std::uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp)  ((UCHAR)((std::uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp)  ((UCHAR)((std::uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)((std::uintptr_t)(mp)))
#define SHORT2FROMMP(mp) ((USHORT)((std::uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp)   ((ULONG)((std::uintptr_t)(mp)))

#define MRFROMP(p)           ((MRESULT)(p))
#define MRFROMSHORT(s)       ((MRESULT)(std::uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)MPFROM2SHORT(s1, s2))
#define MRFROMLONG(l)        ((MRESULT)(std::uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr)      ((PVOID)(mr))
#define SHORT1FROMMR(mr)     ((USHORT)((std::uintptr_t)(mr)))
#define SHORT2FROMMR(mr)     ((USHORT)((std::uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr)       ((ULONG)((std::uintptr_t)(mr)))

// ---------------------------------------------------------------------------
// Special windows, window relations and frame controls
// ---------------------------------------------------------------------------

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT  ((HWND)2)
#define HWND_TOP     ((HWND)3)
#define HWND_BOTTOM  ((HWND)4)

#define QW_NEXT   0
#define QW_PREV   1
#define QW_TOP    2
#define QW_BOTTOM 3
#define QW_OWNER  4
#define QW_PARENT 5

#define FID_SYSMENU    0x8002
#define FID_TITLEBAR   0x8003
#define FID_MINMAX     0x8004
#define FID_MENU       0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT     0x8008

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

#define WM_NULL            0x0000
#define WM_CREATE          0x0001
#define WM_DESTROY         0x0002
#define WM_ENABLE          0x0004
#define WM_SHOW            0x0005
#define WM_MOVE            0x0006
#define WM_SIZE            0x0007
#define WM_ACTIVATE        0x000D
#define WM_SETFOCUS        0x000F
#define WM_COMMAND         0x0020
#define WM_SYSCOMMAND      0x0021
#define WM_HELP            0x0022
#define WM_PAINT           0x0023
#define WM_TIMER           0x0024
#define WM_CLOSE           0x0029
#define WM_QUIT            0x002A
#define WM_CONTROL         0x0030
#define WM_VSCROLL         0x0031
#define WM_HSCROLL         0x0032
#define WM_INITMENU        0x0033
#define WM_MENUSELECT      0x0034
#define WM_INITDLG         0x003B
#define WM_SAVEAPPLICATION 0x003E
#define WM_MOUSEMOVE       0x0070
#define WM_BUTTON1DOWN     0x0071
#define WM_BUTTON1UP       0x0072
#define WM_BUTTON1DBLCLK   0x0073
#define WM_CHAR            0x007A
// The mouse wheel (Velk's own message): mp1 the pointer position as for the
// button messages; mp2 low 16 bits the whole notches turned (signed: more
// than 0 turned away from the user, that is up or, sideways, to the left),
// high 16 bits WHEEL_VERTICAL or WHEEL_HORIZONTAL. Shift turns the wheel's
// vertical notches into sideways ones. The default procedure ignores it.
#define WM_WHEEL           0x0080
#define WHEEL_VERTICAL     0
#define WHEEL_HORIZONTAL   1
#define WM_USER            0x1000

// Where a WM_COMMAND came from (low 16 bits of mp2).
#define CMDSRC_OTHER       0
#define CMDSRC_PUSHBUTTON  1
#define CMDSRC_MENU        2
#define CMDSRC_ACCELERATOR 3

// System commands (WM_SYSCOMMAND, low 16 bits of mp1).
#define SC_CLOSE        0x8004
#define SC_HELPKEYS     0x8012
#define SC_HELPINDEX    0x8013
#define SC_HELPEXTENDED 0x8014

// ---------------------------------------------------------------------------
// Keyboard (WM_CHAR): mp1 low 16 bits the KC_* flags, byte 3 the repeat
// count, byte 4 the scan code; mp2 low 16 bits the character, high 16 bits
// the virtual key.
// ---------------------------------------------------------------------------

#define KC_CHAR       0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE   0x0004
#define KC_SHIFT      0x0008
#define KC_CTRL       0x0010
#define KC_ALT        0x0020
#define KC_KEYUP      0x0040
#define KC_PREVDOWN   0x0080
#define KC_LONEKEY    0x0100

#define VK_BACKSPACE 0x05
#define VK_TAB       0x06
#define VK_BACKTAB   0x07
#define VK_NEWLINE   0x08
#define VK_SHIFT     0x09
#define VK_CTRL      0x0A
#define VK_ALT       0x0B
#define VK_ESC       0x0F
#define VK_SPACE     0x10
#define VK_PAGEUP    0x11
#define VK_PAGEDOWN  0x12
#define VK_END       0x13
#define VK_HOME      0x14
#define VK_LEFT      0x15
#define VK_UP        0x16
#define VK_RIGHT     0x17
#define VK_DOWN      0x18
#define VK_INSERT    0x1A
#define VK_DELETE    0x1B
#define VK_ENTER     0x1E
#define VK_F1        0x20
#define VK_F2        0x21
#define VK_F3        0x22
#define VK_F4        0x23
#define VK_F5        0x24
#define VK_F6        0x25
#define VK_F7        0x26
#define VK_F8        0x27
#define VK_F9        0x28
#define VK_F10       0x29
#define VK_F11       0x2A
#define VK_F12       0x2B

// ---------------------------------------------------------------------------
// Anchor block, message queue and loop, send and post
// ---------------------------------------------------------------------------

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
// Runs the event loop; messages are dispatched to their window procedures
// as they arrive (WinDispatchMsg is then a no-op for them). Returns FALSE
// once WM_QUIT has been posted.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
ERRORID WinGetLastError(HAB hab);

// Error ids that WinGetLastError reports.
#define PMERR_INVALID_HWND       0x1001
#define PMERR_INVALID_PARAMETER  0x1002
#define PMERR_INVALID_LCID       0x1003
#define PMERR_FONT_NOT_FOUND     0x1004
#define PMERR_RESOURCE_NOT_FOUND 0x1005

// ---------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------

// Class styles.
#define CS_SIZEREDRAW 0x00000004

// Window styles.
#define WS_VISIBLE      0x80000000
#define WS_DISABLED     0x40000000
#define WS_CLIPCHILDREN 0x20000000
#define WS_CLIPSIBLINGS 0x10000000
#define WS_SAVEBITS     0x04000000
#define WS_GROUP        0x00010000
#define WS_TABSTOP      0x00020000

// Frame styles (dialog templates) and frame creation flags.
#define FS_DLGBORDER   0x00000080
#define FS_NOBYTEALIGN 0x00000100

#define FCF_TITLEBAR      0x00000001
#define FCF_SYSMENU       0x00000002
#define FCF_MENU          0x00000004
#define FCF_SIZEBORDER    0x00000008
#define FCF_MINBUTTON     0x00000010
#define FCF_MAXBUTTON     0x00000020
#define FCF_MINMAX        0x00000030
#define FCF_DLGBORDER     0x00000100
#define FCF_SHELLPOSITION 0x00000400
#define FCF_TASKLIST      0x00000800
#define FCF_ICON          0x00004000
#define FCF_ACCELTABLE    0x00008000
#define FCF_STANDARD      0x0000CC3F

// Built-in window classes.
#define WC_FRAME      ((PCSZ) "#1")
#define WC_BUTTON     ((PCSZ) "#3")
#define WC_MENU       ((PCSZ) "#4")
#define WC_STATIC     ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX    ((PCSZ) "#7")
#define WC_SCROLLBAR  ((PCSZ) "#8")
#define WC_SPINBUTTON ((PCSZ) "#32")

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// Creates a standard frame with a client window of class pszClientClass.
// idResources names the menu, accelerator table and icon of the resource
// tables; the frame's window id is idResources.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
// Velk's own: shows hwndClient, a client window made with the frame as its
// parent, as the frame's client in place of the one shown, which stays,
// hidden, with all its state; the frame's menu bar and accelerator table
// become those of resource idResources, and so does its window id (which
// finds its help). Each menu bar is made once and keeps
// its items' states while another is shown. FALSE when hwndClient is no
// client window of the frame.
BOOL pmShowFrameClient(HWND hwndFrame, HWND hwndClient, ULONG idResources);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
ULONG WinQueryWindowUShort(HWND hwnd, LONG index); // QWS_ID only
#define QWS_ID (-1)
BOOL WinIsWindow(HAB hab, HWND hwnd);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

#define SWP_SIZE     0x0001
#define SWP_MOVE     0x0002
#define SWP_ZORDER   0x0004
#define SWP_SHOW     0x0008
#define SWP_HIDE     0x0010
#define SWP_ACTIVATE 0x0080

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// Position and size within the parent (for a frame: on the desktop).
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
// The window's own rectangle: 0, 0, width, height.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);
// hwnd NULLHANDLE releases the capture.
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
// TRUE while the WM_BUTTON1DOWN being delivered to client window hwnd comes
// from the press that activated its top-level window: a click on an inactive
// window, or the first click right after the window manager activated it.
// Such a press only brings the window forward.
BOOL pmPressActivatesWindow(HWND hwnd);

// ---------------------------------------------------------------------------
// Presentation parameters
// ---------------------------------------------------------------------------

#define PP_FOREGROUNDCOLOR      1
#define PP_FOREGROUNDCOLORINDEX 2
#define PP_BACKGROUNDCOLOR      3
#define PP_BACKGROUNDCOLORINDEX 4
#define PP_FONTNAMESIZE         15

// PP_*COLORINDEX take a LONG colour index; PP_FONTNAMESIZE a "size.face"
// text such as "10.DejaVu Sans Mono".
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);

// ---------------------------------------------------------------------------
// Painting and graphics
// ---------------------------------------------------------------------------

// Colour indices. CLR_BACKGROUND is the desktop theme's window background,
// CLR_NEUTRAL its text colour.
#define CLR_DEFAULT    (-3)
#define CLR_WHITE      (-2)
#define CLR_BLACK      (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE       1
#define CLR_RED        2
#define CLR_PINK       3
#define CLR_GREEN      4
#define CLR_CYAN       5
#define CLR_YELLOW     6
#define CLR_NEUTRAL    7
#define CLR_DARKGRAY   8
#define CLR_DARKBLUE   9
#define CLR_DARKRED    10
#define CLR_DARKPINK   11
#define CLR_DARKGREEN  12
#define CLR_DARKCYAN   13
#define CLR_BROWN      14
#define CLR_PALEGRAY   15

// The RGB value (0xRRGGBB) of a fixed colour index, CLR_WHITE to
// CLR_PALEGRAY. CLR_BACKGROUND and CLR_NEUTRAL follow the desktop theme and
// have none: FALSE for them and for any other index. Inline, so that code
// without the windowing layer (batch output) shares the one table.
inline BOOL pmFixedColourRGB(LONG index, ULONG *rgb)
{
    static const ULONG fixed[] = {
        0xFFFFFF, 0x000000, 0,        0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
        0,        0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
    }; // CLR_WHITE (-2) first
    if (index < CLR_WHITE || index > CLR_PALEGRAY || index == CLR_BACKGROUND || index == CLR_NEUTRAL)
        return FALSE;
    *rgb = fixed[index - CLR_WHITE];
    return TRUE;
}

#define GPI_ERROR 0
#define GPI_OK    1

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
// prcl NULL: the whole window.
BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor);

#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATERGN  0x0002

// Moves the pixels inside prclScroll (NULL: the whole window) by dx, dy
// (dy > 0 moves them up), clipped to prclClip; with SW_INVALIDATERGN what is
// exposed becomes invalid. Returns the kind of region exposed (RGN_*).
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL *prclScroll, const RECTL *prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs);
#define RGN_ERROR 0
#define RGN_NULL  1
#define RGN_RECT  2

BOOL GpiErase(HPS hps);

#define LCOL_RESET    0x0001
#define LCOLF_DEFAULT 0
#define LCOLF_RGB     3

// The colour mode of hps: with LCOLF_RGB the colours GpiSetColor and
// GpiSetBackColor take from then on are RGB values (0xRRGGBB); LCOL_RESET
// with LCOLF_DEFAULT goes back to colour indices. Text and lines follow the
// mode, and so does WinFillRect; GpiErase always erases to CLR_BACKGROUND.
// Tables of colours are not kept: FALSE for any other format or a non-zero
// lCount.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG *alTable);
BOOL GpiSetColor(HPS hps, LONG lColor);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
// The RGB value (0xRRGGBB) a colour index stands for in hps now (for
// CLR_BACKGROUND and CLR_NEUTRAL the desktop theme's); GPI_ALTERROR (-1)
// for a bad hps.
#define GPI_ALTERROR (-1)
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
BOOL GpiMove(HPS hps, const POINTL *pptl);
// A line from the current position to pptl, both ends included.
LONG GpiLine(HPS hps, const POINTL *pptl);

#define CHS_OPAQUE   0x0001
#define CHS_LEAVEPOS 0x0008
#define CHS_CLIP     0x0010

// Draws lCount bytes of text with its baseline starting at pptlStart. With
// CHS_OPAQUE prclRect is first filled with the back colour; with CHS_CLIP
// the text is clipped to prclRect.
LONG GpiCharStringPosAt(HPS hps, const POINTL *pptlStart, const RECTL *prclRect, ULONG flOptions, LONG lCount,
                        PCCH pchString, PLONG alAdx);

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

#define FACESIZE 32

#define FATTR_SEL_ITALIC     0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_BOLD       0x0020
#define FATTR_FONTUSE_NOMIX  0x0002

// A logical-font request (56 bytes).
typedef struct _FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
} FATTRS, *PFATTRS;

#define FM_TYPE_FIXED 0x0001

// What Velk reads of a font: its identity, metrics in device pixels, the
// device resolution it was made for and its nominal size in decipoints.
typedef struct _FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxBaselineExt;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    USHORT fsType;
    USHORT fsSelection;
    SHORT sNominalPointSize;
    LONG lMatch;
} FONTMETRICS, *PFONTMETRICS;

#define LCID_DEFAULT 0
#define FONT_DEFAULT 1
#define FONT_MATCH   2
#define QF_PUBLIC    0x0001

// Returns FONT_MATCH when the request names a font of GpiQueryFonts (by
// lMatch, else by face name and size), FONT_DEFAULT when the default font
// stands in, GPI_ERROR on a bad lcid.
LONG GpiCreateLogFont(HPS hps, PVOID pName, LONG lcid, const FATTRS *pfat);
BOOL GpiSetCharSet(HPS hps, LONG lcid);
// The metrics of the font selected in hps as rows of it are drawn: its
// extents cover its upright, bold and italic faces, so they may exceed
// those GpiQueryFonts reports for its (upright) face.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
// The display's fixed-pitch, non-symbol fonts at whole point sizes, from the
// last family by name to the first, each family's largest size first. With
// *plReqFonts 0 returns how many there are; otherwise fills up to
// *plReqFonts records, sets *plReqFonts to the number filled and returns how
// many were left out.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS afmMetrics);
HDC GpiQueryDevice(HPS hps);
// The desktop's fixed-pitch font as one of the fonts GpiQueryFonts reports:
// its face name (FACESIZE bytes) and the offered size of that face nearest
// to the desktop's, in whole points. FALSE when no display font is of the
// desktop's face.
BOOL pmQueryDesktopFixedFont(PSZ pszFacename, PSHORT psPointSize);

#define CAPS_HORIZONTAL_FONT_RES 36
#define CAPS_VERTICAL_FONT_RES   37
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

// ---------------------------------------------------------------------------
// System values, pointers, text cursor, timers
// ---------------------------------------------------------------------------

#define SV_SCROLLRATE 5
#define SV_CXSCREEN   20
#define SV_CYSCREEN   21
#define SV_CXVSCROLL  22
#define SV_CYHSCROLL  24
#define SV_CYTITLEBAR 30
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

#define SPTR_ARROW 1
#define SPTR_TEXT  2
#define SPTR_WAIT  3
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
// The pointer's position on the desktop (origin bottom left).
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);

#define CURSOR_SOLID  0x0000
#define CURSOR_FLASH  0x0004
#define CURSOR_SETPOS 0x8000
// One text cursor exists; CURSOR_SETPOS moves it without re-creating it.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, const RECTL *prclClip);
BOOL WinShowCursor(HWND hwnd, BOOL fShow);
BOOL WinDestroyCursor(HWND hwnd);

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---------------------------------------------------------------------------
// Menus and accelerators
// ---------------------------------------------------------------------------

#define MIT_END (-1)

#define MIS_TEXT       0x0001
#define MIS_SEPARATOR  0x0004
#define MIS_SUBMENU    0x0010
#define MIS_SYSCOMMAND 0x0040
// Velk's own style bit: the item is a toggle and shows a check mark when
// MIA_CHECKED is set (and room for one when not). Items without it never
// show one.
#define MIS_CHECKABLE  0x8000

#define MIA_CHECKED  0x2000
#define MIA_DISABLED 0x4000

// mp1: MPFROM2SHORT(item id, include submenus); mp2: MPFROM2SHORT(mask, value).
#define MM_SETITEMATTR   0x0192
// mp1: MPFROM2SHORT(item id, include submenus); mp2: MPFROMSHORT(mask);
// returns the attributes under the mask.
#define MM_QUERYITEMATTR 0x0193

// One item of a menu resource; a pull-down carries its items in submenu.
typedef struct _MENUITEMDEF {
    USHORT afStyle;                 // MIS_*
    USHORT afAttribute;             // initial MIA_*
    USHORT id;                      // 0 for a separator
    PCSZ text;                      // "~" before the mnemonic, "\t" before the key text
    const struct _MENUDEF *submenu; // MIS_SUBMENU only
} MENUITEMDEF;

typedef struct _MENUDEF {
    ULONG cItems;
    const MENUITEMDEF *items;
} MENUDEF;

#define AF_CHAR       0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SHIFT      0x0008
#define AF_CONTROL    0x0010
#define AF_ALT        0x0020
#define AF_SYSCOMMAND 0x0100

// One accelerator: AF_CHAR entries name a lower-case letter, AF_VIRTUALKEY
// entries a VK_* code.
typedef struct _ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
} ACCEL;

typedef struct _ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    const ACCEL *aaccel;
} ACCELTABLE;

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

// Scroll bar. Positions, ranges and thumb sizes are unsigned 16-bit values
// (0 to 65535), in the messages and in the notifications alike.
#define SBS_HORZ          0x0000
#define SBS_VERT          0x0001
// mp1: MPFROMSHORT(slider position); mp2: MPFROM2SHORT(first, last).
#define SBM_SETSCROLLBAR  0x01A0
#define SBM_QUERYPOS      0x01A2
// Returns MRFROM2SHORT(first, last).
#define SBM_QUERYRANGE    0x01A3
// mp1: MPFROM2SHORT(visible, total).
#define SBM_SETTHUMBSIZE  0x01A6
// Notification commands (high 16 bits of mp2 of WM_VSCROLL / WM_HSCROLL;
// the low 16 bits carry the slider position).
#define SB_LINEUP         1
#define SB_LINELEFT       1
#define SB_LINEDOWN       2
#define SB_LINERIGHT      2
#define SB_PAGEUP         3
#define SB_PAGELEFT       3
#define SB_PAGEDOWN       4
#define SB_PAGERIGHT      4
#define SB_SLIDERTRACK    5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL      7

// Static text, group box; text layout.
#define SS_TEXT      0x0001
#define SS_GROUPBOX  0x0005
#define DT_LEFT      0x0000
#define DT_CENTER    0x0100
#define DT_RIGHT     0x0200
#define DT_TOP       0x0000
#define DT_VCENTER   0x0400
#define DT_BOTTOM    0x0800
#define DT_WORDBREAK 0x4000 // a static text breaks into lines between words

// Entry field.
#define ES_LEFT         0x0000
#define ES_AUTOSCROLL   0x0004
#define ES_MARGIN       0x0008
// mp1: MPFROMSHORT(limit).
#define EM_SETTEXTLIMIT 0x0143
#define EN_SETFOCUS     0x0001
#define EN_KILLFOCUS    0x0002
#define EN_CHANGE       0x0004

// List box.
#define LIT_END           (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_FIRST         (-1)
#define LIT_NONE          (-1)
#define LIT_ERROR         (-3)
#define LM_QUERYITEMCOUNT 0x0160
// mp1: MPFROMSHORT(index or LIT_*); mp2: MPFROMP(text). Returns the index.
#define LM_INSERTITEM     0x0161
// mp1: MPFROMSHORT(index); mp2: MPFROMSHORT(select). Sends LN_SELECT.
#define LM_SELECTITEM     0x0164
// mp1: MPFROMSHORT(LIT_FIRST). Returns the index or LIT_NONE.
#define LM_QUERYSELECTION 0x0165
// mp1: MPFROM2SHORT(index, buffer size); mp2: MPFROMP(buffer). Returns the length.
#define LM_QUERYITEMTEXT  0x0168
#define LM_DELETEALL      0x016E
#define LN_SELECT         1
#define LN_ENTER          5

// Buttons.
#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX   0x0001
#define BS_DEFAULT    0x0400
#define BM_CLICK      0x0120
#define BM_QUERYCHECK 0x0124
// mp1: MPFROMSHORT(check state).
#define BM_SETCHECK   0x0125
#define BN_CLICKED    1

// Numeric spin button.
#define SPBS_ALLCHARACTERS   0x0000
#define SPBS_NUMERICONLY     0x0001
#define SPBS_MASTER          0x0010
// mp1: MPFROMLONG(upper); mp2: MPFROMLONG(lower).
#define SPBM_SETLIMITS       0x0201
// mp1: MPFROMLONG(value).
#define SPBM_SETCURRENTVALUE 0x0202
// mp1: MPFROMP(PLONG); mp2: MPFROM2SHORT(0, SPBQ_*). Returns TRUE when the
// shown text is a valid value within the limits.
#define SPBM_QUERYVALUE      0x0203
#define SPBQ_UPDATEIFVALID   0
#define SPBQ_ALWAYSUPDATE    1
#define SPBQ_DONOTUPDATE     3

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

#define DID_OK     1
#define DID_CANCEL 2
#define DID_ERROR  0xFFFF

// One control of a dialog template; positions and sizes in dialog units,
// lower-left corner relative to the dialog.
typedef struct _DLGITEMDEF {
    PCSZ pszClass; // WC_*
    PCSZ pszText;
    ULONG flStyle; // WS_* | class styles
    SHORT x, y, cx, cy;
    USHORT id;    // 0xFFFF for a control without an id of its own
    PCSZ pszFont; // "size.face" presentation parameter, or nullptr
} DLGITEMDEF;

#define DID_NONE 0xFFFF

typedef struct _DLGTEMPLATEDEF {
    USHORT id;
    PCSZ pszTitle;
    ULONG flStyle; // WS_* | FS_*
    SHORT x, y, cx, cy;
    ULONG cItems;
    const DLGITEMDEF *items;
} DLGTEMPLATEDEF;

// Builds dialog idDlg from the resource tables, sends WM_INITDLG (mp2 =
// pCreateParams) and runs it modally until WinDismissDlg; returns its result.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// The two halves of WinDlgBox: WinLoadDlg builds the dialog and sends
// WM_INITDLG without showing it; WinProcessDlg shows it and runs it modally.
// A dialog made by WinLoadDlg is taken down with WinDestroyWindow.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);

// Message boxes.
#define MB_OK              0x0000
#define MB_OKCANCEL        0x0001
#define MB_YESNO           0x0004
#define MB_YESNOCANCEL     0x0005
#define MB_ICONQUESTION    0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK    0x0030
#define MB_ICONHAND        0x0040
#define MB_APPLMODAL       0x0000
#define MB_HELP            0x2000
#define MB_MOVEABLE        0x4000

#define MBID_OK     1
#define MBID_CANCEL 2
#define MBID_YES    6
#define MBID_NO     7
#define MBID_ERROR  0xFFFF

// idWindow finds the box's help in the help table (Help button, F1).
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// The standard file dialog (save-as mode). Its window id is DID_FILE_DIALOG.
#define DID_FILE_DIALOG 256
#define CCHMAXPATH      4096

#define FDS_CENTER        0x0001
#define FDS_HELPBUTTON    0x0008
#define FDS_SAVEAS_DIALOG 0x0200
#define FDS_ENABLEFILELB  0x0800

typedef PSZ APSZ[1];
typedef APSZ *PAPSZ;

typedef struct _FILEDLG {
    ULONG cbSize; // sizeof(FILEDLG)
    ULONG fl;     // FDS_*
    ULONG ulUser;
    LONG lReturn; // out: DID_OK or DID_CANCEL
    LONG lSRC;
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;
    PSZ pszIType;
    PAPSZ papszITypeList;
    PSZ pszIDrive;
    PAPSZ papszIDriveList; // drive names; none on this platform
    HMODULE hMod;
    CHAR szFullFile[CCHMAXPATH]; // in: starting full path; out: the chosen one
    PAPSZ papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
} FILEDLG, *PFILEDLG;

// Returns the dialog window (non-zero) when it ran; the outcome is in lReturn.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

#define CF_TEXT     1
#define CFI_POINTER 0x0400

typedef struct _CLIPFMTINFO {
    ULONG fsFmtInfo;
} CLIPFMTINFO;

BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// TRUE when the clipboard holds data of the format.
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
// CF_TEXT: the address of NUL-terminated text, valid until the clipboard is
// closed, or 0. Text copied in Velk comes back byte for byte; other text
// comes as UTF-8.
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
// CF_TEXT with CFI_POINTER: ulData is the address of a NUL-terminated block
// taken with DosAllocMem / DosAllocSharedMem. On success the clipboard owns
// the block (it copies the text and frees the block); on failure the caller
// still owns it.
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo);
// The text format with its length, for text that may hold NUL bytes (a line
// of a file can): the clipboard takes a copy of `length` bytes, and a query
// gives the text (NUL-terminated as WinQueryClipbrdData) and its length.
// The clipboard must be open.
BOOL pmSetClipbrdText(HAB hab, PCCH text, ULONG length);
PCCH pmQueryClipbrdText(HAB hab, PULONG length);

// ---------------------------------------------------------------------------
// Patterns (Velk's own): regular expressions in the syntax of PCRE2, matched
// against the bytes of a line as the views show them (UTF-8; a byte that is
// no UTF-8 stands for its code page 437 character). Offsets and lengths are
// in bytes of the line.
// ---------------------------------------------------------------------------

typedef LHANDLE HPATTERN;

#define PAT_IGNORECASE 0x0001 // capital and small letters match each other
#define PAT_WHOLEWORD  0x0002 // a match neither follows nor precedes a word character
#define PAT_LITERAL    0x0004 // the text matches itself, not as a pattern

// Compiles a pattern of cbPattern bytes. One that does not compile gives
// NULLHANDLE and, in pszError, the reason and the character it was found at
// (counted from 1).
HPATTERN pmCompilePattern(PCCH pchPattern, LONG cbPattern, ULONG flOptions, PSZ pszError, LONG cchError);
void pmFreePattern(HPATTERN hpat);
// Looks for a match of at least one character in the line pchText (cbText
// bytes) that starts at byte lFrom or later and before byte lBefore: the
// first such match, or with fLast the last. TRUE with its place when found.
BOOL pmMatchPattern(HPATTERN hpat, PCCH pchText, LONG cbText, LONG lFrom, LONG lBefore, BOOL fLast,
                    PLONG plOffset, PLONG plLength);

// ---------------------------------------------------------------------------
// Help manager
// ---------------------------------------------------------------------------

#define HM_DISPLAY_HELP    0x0222 // mp1 0, mp2 0: help for help; mp1 panel, mp2 HM_RESOURCEID: that panel
#define HM_EXT_HELP        0x0223 // the active window's extended-help panel
#define HM_HELP_INDEX      0x0227
#define HM_KEYS_HELP       0x022C
#define HM_QUERY_KEYS_HELP 0x0230 // sent to the active window: returns the keys-help panel
#define HM_INFORM          0x0234 // sent to the active window by an inform link; mp1 its id
#define HM_RESOURCEID      0

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001

// Help subtable: USHORT words, the first the number of words per entry (2),
// then (item id, panel) pairs, ended by 0.
typedef USHORT HELPSUBTABLE, *PHELPSUBTABLE;

typedef struct _HELPTABLE {
    USHORT idAppWindow;
    const HELPSUBTABLE *phstHelpSubTable;
    USHORT idExtPanel;
} HELPTABLE, *PHELPTABLE; // an array ended by an entry with idAppWindow 0

// A help table named by its resource id instead of its address.
#define HELPTABLE_RESOURCE(id) ((PHELPTABLE)(std::uintptr_t)(0xFFFF0000u | (ULONG)(id)))

typedef struct _HELPINIT {
    ULONG cb;
    ULONG ulReturnCode;
    PSZ pszTutorialName;
    PHELPTABLE phtHelpTable;
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;
    PSZ pszHelpLibraryName; // found in Velk's data directory
} HELPINIT, *PHELPINIT;

HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// hwnd a frame or dialog; NULLHANDLE for hwndHelpInstance ends the association.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwnd);

// The panel the help table gives for window idWindow and item idItem
// (idItem 0: the extended-help panel), 0 when there is none.
USHORT pmHelpPanelFor(const HELPTABLE *table, USHORT idWindow, USHORT idItem);

// ---------------------------------------------------------------------------
// Icons (pointer resources)
// ---------------------------------------------------------------------------

// One image of an icon: a palette of cColours RGB values (0xRRGGBB), one
// palette index per pixel (rows from the top), and the two monochrome masks
// (one bit per pixel, rows from the top, most significant bit first, rows
// padded to whole bytes): where the AND mask is 0 the image shows; where it
// is 1 the XOR mask decides between transparent (0) and inverted (1).
typedef struct _ICONIMAGEDEF {
    USHORT cx, cy;
    USHORT xHotspot, yHotspot;
    USHORT cBitCount; // 4 or 8
    USHORT cColours;
    const ULONG *palette;
    const UCHAR *pixels;
    const UCHAR *andMask;
    const UCHAR *xorMask;
} ICONIMAGEDEF;

typedef struct _ICONDEF {
    ULONG cImages;
    const ICONIMAGEDEF *images;
} ICONDEF;
