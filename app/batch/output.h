// What batch mode writes: the composite, byte for byte, or the listing. Both
// read the line table of a completed comparison run.
#pragma once

#include "platform/base.h"

#include <cstdio>

// True when the two files compare equal under the options of the run: every
// line of each file is in one in-order block (two files without lines are
// equal too).
bool filesCompareEqual();

// Writes every composite line in composite order, each through its line feed
// (or up to the end of its text when it has none), as Save composite writes
// them but without the closing end-of-file byte. Returns false on a write
// error.
bool writeComposite(std::FILE *out);

// How listing lines look.
struct ListingStyle {
    const char *separator;  // between the numbers and the text
    LONG tabWidth;          // blanks per tab; 0 or less drops tabs
    bool colour;            // colour each line with its slot colours
    int ansiDepth;          // ANSI_16_COLOURS or ANSI_24_BIT
    const LONG *slotColour; // the eight slot colours (PM indices)
    bool wordDiff;          // mark the changed runs of changed pairs (worddiff.h)
};

// The kind letters of the listing.
#define LISTING_KEPT    '=' // line of an in-order block: in both files
#define LISTING_A_ONLY  '-' // File A line that matched nothing
#define LISTING_B_ONLY  '+' // File B line that matched nothing
#define LISTING_MOVED_A '<' // File A's copy of a moved block
#define LISTING_MOVED_B '>' // File B's copy of a moved block

// Writes one line per composite entry: its kind letter, its File A and File
// B line numbers ("-" where it has none) in columns of five (wider when a
// file has 100,000 lines or more: as many as its largest number has), the
// separator and the text up to its line end, tabs expanded. Returns false on
// a write error.
bool writeListing(std::FILE *out, const ListingStyle *style);
// writeListing in the style the command line and the profile ask for: the
// profile's slot colours and tab width, colours when `colourWhen`
// (BATCH_COLOUR_*) says so, the separator the locale can show, changed runs
// marked with wordDiff.
bool writeListingAsAsked(std::FILE *out, USHORT colourWhen, bool wordDiff);

// Whether the listing asked for (BATCH_COLOUR_* and --word-diff) needs the
// line table even for two files of the same bytes: colours and word marks
// read it.
bool listingNeedsTable(USHORT colourWhen, bool wordDiff);
// The listing of two files of the same text, written without a line table
// (the run skipped it): every line of File A, kept, numbered the same in
// both files, as writeListing writes it uncoloured. Returns false on a
// write error.
bool writeSameFilesListing(std::FILE *out);

// Whether a line of File A (side 0) or File B (side 1) holds a NUL byte:
// such a file is taken for a binary file.
bool fileHasNulByte(int side);
// Whether File A and File B hold the same bytes, line for line.
bool filesHaveSameBytes();
