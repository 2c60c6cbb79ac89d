// The window's command line gives its comparison options to the session:
// they hold for this run over the profile's values (engine/session.cpp).
#include "app/batch/session.h"

static_assert(BATCH_FLAG_KEEP == SESSION_FLAG_KEEP, "a flag the command line leaves is left in the session");

void setSessionFlags(const BatchOptions *options)
{
    const SHORT given[SESSION_FLAGS] = {options->ignoreLeadingBlanks, options->ignoreTrailingBlanks,
                                        options->ignoreAllBlanks, options->caseSensitive,
                                        options->interleaveUnmatched};
    setSessionFlags(given);
    setSessionRepeated(options->matchRepeated);
}
