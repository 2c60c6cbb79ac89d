#include "platform/system/dos.h"
