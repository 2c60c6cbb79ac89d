// Dialog procedures of Velk's start-up and small dialogs. Each is run modally
// with WinDlgBox from its template in resources/ (IDD_OPEN_FILES,
// IDD_TAB, IDD_COLOUR_INFO, IDD_ABOUT).
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// Open Files (template 100): File A and File B side by side. Result 1: the
// File A and File B name buffers hold the chosen names; 0: unchanged.
MRESULT OPENDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Subclass procedure of the Open Files entry fields: Enter (main or keypad)
// acts as Open.
MRESULT MYENTRYFIELDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Tab setting (template 160): sets Settings tabWidth, 0 to 511.
MRESULT TABDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Colour information (template 150): the default and the current colour of
// each colour slot. Run on HM_INFORM by every window that can be the active
// help window.
MRESULT COLOURINFODLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// About (template 110).
MRESULT ABOUTDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The Help push button of a dialog: the extended help of the active panel,
// when there is a help instance.
void showExtendedHelp();

// HM_INFORM from the help window: the Colour information dialog, modal.
void showColourInformation();
