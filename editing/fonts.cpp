// The display fonts. At window creation the fixed-pitch, non-symbol fonts
// made for the display are collected into fontList, each entry carrying the
// logical-font request that selects exactly that font, and currentFont is
// chosen: the font Settings names (face and size) when it is still offered,
// with its saved selection flags; otherwise the desktop's fixed-pitch font,
// so that a first start looks like the rest of the desktop; and when the
// desktop's face is not offered either, the smallest one.
#include "editing/fonts.h"

#include <cstring>

#include "engine/settings.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

#define FONT_POOL_SIZE  8192
#define CODEPAGE_SYMBOL 65400

// The entries live in a pool of their own for the whole run.
static PVOID fontPool;

static bool offeredForDisplay(const FONTMETRICS &font, LONG xResolution, LONG yResolution)
{
    return (USHORT)font.sXDeviceRes == (USHORT)xResolution &&
           (USHORT)font.sYDeviceRes == (USHORT)yResolution && (font.fsType & FM_TYPE_FIXED) &&
           font.usCodePage != CODEPAGE_SYMBOL;
}

static void fillChoice(FontChoice *choice, const FONTMETRICS &font)
{
    std::memset(choice, 0, sizeof *choice);
    FATTRS &attrs = choice->attrs;
    attrs.usRecordLength = sizeof(FATTRS);
    attrs.fsSelection = 0;
    attrs.lMatch = font.lMatch;
    std::memcpy(attrs.szFacename, font.szFacename, FACESIZE);
    attrs.szFacename[FACESIZE - 1] = '\0';
    attrs.idRegistry = font.idRegistry;
    attrs.usCodePage = font.usCodePage;
    attrs.lMaxBaselineExt = font.lMaxBaselineExt;
    attrs.lAveCharWidth = font.lAveCharWidth;
    attrs.fsType = 0;
    attrs.fsFontUse = FATTR_FONTUSE_NOMIX;
    choice->pointSize = (SHORT)(font.sNominalPointSize / 10);
}

static bool isSavedFont(const FontChoice *choice)
{
    CHAR saved[FACESIZE + 1];
    std::memcpy(saved, settings.fontFaceName, FACESIZE);
    saved[FACESIZE] = '\0';
    return std::strcmp(choice->attrs.szFacename, saved) == 0 && choice->pointSize == settings.fontPointSize;
}

// The entry of the desktop's fixed-pitch font, or nullptr.
static FontChoice *desktopChoice(void)
{
    CHAR face[FACESIZE];
    SHORT size = 0;
    if (!pmQueryDesktopFixedFont(face, &size)) return nullptr;
    for (FontChoice *choice = fontList; choice; choice = choice->next)
        if (std::strcmp(choice->attrs.szFacename, face) == 0 && choice->pointSize == size) return choice;
    return nullptr;
}

// A client window made again (tests make one per case) starts a new list:
// the old entries and their pool are given up first.
static void releaseFontPool(void)
{
    if (!fontPool) return;
    DosSubUnsetMem(fontPool);
    DosFreeMem(fontPool);
    fontPool = nullptr;
}

FontChoice *enumerateDisplayFonts(HWND hwnd)
{
    releaseFontPool();
    fontList = currentFont = nullptr;
    LONG bestSize = 32000;
    bool savedOffered = false;
    HPS hps = WinGetPS(hwnd);
    LONG resolution[2] = {0, 0};
    DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_FONT_RES, 2, resolution);

    // Asked for none, the platform says how many fonts there are.
    LONG none = 0;
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &none, sizeof(FONTMETRICS), nullptr);
    PFONTMETRICS metrics = nullptr;
    if (count <= 0 || DosAllocMem((PPVOID)&metrics, (ULONG)(count * sizeof(FONTMETRICS)),
                                  PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        WinReleasePS(hps);
        return nullptr;
    }
    GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), metrics);
    WinReleasePS(hps);

    // An entry is larger here than the 64 bytes of a 32-bit system; the
    // pool holds at least every font the display reports.
    ULONG poolSize = FONT_POOL_SIZE;
    ULONG needed = (ULONG)count * ((sizeof(FontChoice) + 7) / 8 * 8);
    if (needed > poolSize) poolSize = (needed + PAG_PAGESIZE - 1) / PAG_PAGESIZE * PAG_PAGESIZE;
    if (DosAllocMem(&fontPool, poolSize, PAG_READ | PAG_WRITE) != NO_ERROR) {
        DosFreeMem(metrics);
        return nullptr;
    }
    DosSubSetMem(fontPool, DOSSUB_INIT | DOSSUB_SPARSE_OBJ, poolSize);

    for (LONG i = 0; i < count; ++i) {
        if (!offeredForDisplay(metrics[i], resolution[0], resolution[1])) continue;
        PVOID block = nullptr;
        if (DosSubAllocMem(fontPool, &block, sizeof(FontChoice)) != NO_ERROR) {
            CHAR text[201];
            WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
            showProblem(text);
            break;
        }
        FontChoice *choice = (FontChoice *)block;
        fillChoice(choice, metrics[i]);
        choice->next = fontList;
        fontList = choice;
        if (isSavedFont(choice)) {
            currentFont = choice;
            choice->attrs.fsSelection = settings.fontSelection;
            bestSize = 0;
            savedOffered = true;
        }
        if (choice->pointSize < bestSize) {
            currentFont = choice;
            bestSize = choice->pointSize;
        }
    }
    DosFreeMem(metrics);
    if (!savedOffered) {
        FontChoice *desktop = desktopChoice();
        if (desktop) currentFont = desktop;
    }
    return fontList;
}
