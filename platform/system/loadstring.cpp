#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
