#include "engine/linetable.h"
