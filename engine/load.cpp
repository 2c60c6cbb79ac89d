#include "engine/linetable.h"
#include "engine/load.h"
