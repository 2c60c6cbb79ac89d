#include "platform/system/dos.h"
#include "platform/system/prf.h"
