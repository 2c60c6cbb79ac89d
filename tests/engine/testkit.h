// Helpers for the engine's tests: temporary directories and files, running a
// comparison on two texts, and reading the composite back.
#pragma once

#include <string>
#include <vector>

#include "engine/linetable.h"
#include "platform/base.h"

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    // Writes `bytes` to path()/name and returns the full name.
    std::string write(const std::string &name, const std::string &bytes) const;

  private:
    std::string path_;
};

// Makes `path` the current directory: *saved gets the one before it, *here
// the new one as getcwd names it (TMPDIR may itself be reached through a
// link). A failure is a fatal test failure.
void enterDirectory(const std::string &path, std::string *saved, std::string *here);

// The bytes of file `name` (empty when it cannot be read).
std::string readAll(const std::string &name);

// Sets the worker's file-name buffers (maxPathLength bytes each) to the names.
void setFileNames(const std::string &nameA, const std::string &nameB);
// Runs one comparison of two texts at STAGE_LOAD in a temporary directory;
// the compare event must not be posted. Returns the run's outcome.
int compareTexts(const std::string &textA, const std::string &textB);
// The entries of the composite list in order.
std::vector<LONG> compositeEntries();
// Compares two texts (compareTexts, which must complete, and the line
// table's invariants must hold) and returns the partners of lines
// 1..totalLines.
std::vector<LONG> partnersAfter(const std::string &textA, const std::string &textB);
// The text of entry i: its bytes lineStart..lineEnd.
std::string lineText(LONG i);
// Lines "x\n" for each character x of `letters`: "abc" -> "a\nb\nc\n";
// no letters give a file of the single end byte 0x1A (no lines).
std::string linesOf(const std::string &letters);
// Releases every table and resets the counts, so tests start clean.
void resetEngine();

#include <gtest/gtest.h>

// A test with a clean engine: default Settings, no tables, no event.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A test that splits into arrays of its own: lineStart and lineHash point
// into them for the test and are cleared after it. A split stores offsets
// from fileText, which the test points at the text it splits.
class SplitArraysTest : public EngineTest {
  protected:
    static constexpr LONG ENTRIES = 70000;
    std::vector<ULONG> starts = std::vector<ULONG>(ENTRIES);
    std::vector<ULONG> hashes = std::vector<ULONG>(ENTRIES);
    void SetUp() override;
    void TearDown() override;
};

// `count` lines of letters (without LF) whose hashes under the default
// options differ pairwise, from a fixed seed: tests that need lines of
// distinct hashes take them from here.
std::vector<std::string> distinctLines(size_t count, unsigned seed = 1);
// The hash of one line under the default options (all blanks ignored, case
// sensitive), as splitAndHash computes it.
ULONG defaultLineHash(const std::string &line);
