#include "engine/linetable.h"
#include "engine/settings.h"
