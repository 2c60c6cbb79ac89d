// Dialog procedures of the window's menu (Open Files, which start-up runs
// too, Tab setting, About). Each is run modally with WinDlgBox from its
// template in resources/ (IDD_OPEN_FILES, IDD_TAB, IDD_ABOUT).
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

// About (template 110).
MRESULT ABOUTDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
