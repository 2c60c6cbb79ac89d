// The texts batch mode prints for --help, --version and a bad command line.
#pragma once

const char *batchHelpText();
const char *batchVersionText();
const char *batchUsageText();
