// The text of the profile file as sections of lines, for reading and
// changing entries without ever writing a section or a key twice.
//
// Parsing accepts any line end (LF, CR LF, CR CR LF, a lone CR, a last line
// without one). A section that occurs more than once is read as one section
// (its later lines appended to the first), and a key that occurs more than
// once in a section keeps its last value at the place of its first line (an
// empty or non-hexadecimal repeat never displaces a value that holds bytes), so
// the text written back holds each section and each key once. Every line
// that is not a repeated key is kept as it was, and the lines before the
// first section are kept whatever they hold; written text ends its lines
// with LF, and parsing it gives the same sections and lines again.
#pragma once

#include <string>
#include <vector>

#include "platform/base.h"

struct ProfileSection {
    std::string name;               // without the brackets
    bool named;                     // false for the lines before any section
    std::vector<std::string> lines; // without line ends
};

struct ProfileText {
    std::vector<ProfileSection> sections; // sections[0]: the lines before any section
    bool byteOrderMark = false;           // the text starts with a UTF-8 byte-order mark
};

void parseProfile(const std::string &text, ProfileText *profile);
// The entry (application, key) decoded from hexadecimal. FALSE when there
// is no such entry or its value is not hexadecimal.
BOOL profileValue(const ProfileText &profile, PCSZ application, PCSZ key, std::vector<unsigned char> *value);
// Stores `size` bytes as the entry, or removes it when `data` is null. A new
// entry goes after the last non-empty line of its section; a new section
// goes at the end.
void setProfileValue(ProfileText *profile, PCSZ application, PCSZ key, const void *data, ULONG size);
std::string profileText(const ProfileText &profile);
// Whether the names can be stored so that they read back as themselves:
// neither empty, holds a line end, starts with '[' or starts or ends with a
// blank; the application holds no ']', the key no '=' and does not start a
// comment (';', '#').
BOOL validProfileNames(PCSZ application, PCSZ key);
