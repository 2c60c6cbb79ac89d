// Editing's process-wide state, defined in one place.
#include "editing/editing.h"
#include "editing/fonts.h"

BOOL compositeEdited;
FontChoice *fontList;
FontChoice *currentFont;
