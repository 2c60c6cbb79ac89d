#include "engine/linetable.h"
#include "engine/match.h"
