#include "engine/linetable.h"
#include "engine/message.h"
