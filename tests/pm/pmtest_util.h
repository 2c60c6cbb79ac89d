// Helpers shared by the windowing tests.
#pragma once

#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"

#include <vector>

extern HAB testHab;

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// Every message a test procedure saw, in order.
extern std::vector<Received> received;

// Counts the recorded messages of one kind.
int countReceived(ULONG msg);
