// The profile file's text as sections of lines.
//
// Lines end at LF, at a run of CRs before an LF, or at a run of CRs before
// anything else; so a file written on any system, or one whose line ends
// were doubled to CR CR LF on the way, still shows its section headers.
// Hand edits are read as meant: a byte-order mark before the first line,
// blanks around a section header, around a key and around a value.
// Repeated sections merge into the first and a repeated key keeps its last
// value (one that holds bytes before one that does not) in the place of its
// first line: whatever the file held, what is read
// is one value per key, and writing back never repeats a section or a key.
// The lines before the first section are no entries and are kept as they
// are; so the text written reads back as itself, and writing it again
// changes nothing.
#include "platform/system/profiletext.h"

#include <cstring>

static void splitLines(const std::string &text, std::vector<std::string> *lines)
{
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\n' && c != '\r') {
            i++;
            continue;
        }
        lines->push_back(text.substr(start, i - start));
        while (i < text.size() && text[i] == '\r') i++;
        if (c == '\n' || (i < text.size() && text[i] == '\n')) i++;
        start = i;
    }
    if (start < text.size()) lines->push_back(text.substr(start));
}

static BOOL isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// `text` without the blanks at either end.
static std::string trimmed(const std::string &text)
{
    size_t start = 0, end = text.size();
    while (start < end && isBlank(text[start])) start++;
    while (end > start && isBlank(text[end - 1])) end--;
    return text.substr(start, end - start);
}

// A section header "[name]", blanks around it allowed.
static BOOL isSection(const std::string &line, std::string *name)
{
    std::string header = trimmed(line);
    if (header.size() < 2 || header.front() != '[' || header.back() != ']') return FALSE;
    *name = header.substr(1, header.size() - 2);
    return TRUE;
}

// The key of an entry line "key=value", blanks around the key allowed (a
// hand-edited "Options = ..."); FALSE for comments and other lines.
static BOOL entryKey(const std::string &line, std::string *key)
{
    std::string start = trimmed(line);
    if (start.empty() || start[0] == ';' || start[0] == '#') return FALSE;
    size_t equals = line.find('=');
    if (equals == std::string::npos) return FALSE;
    *key = trimmed(line.substr(0, equals));
    return !key->empty();
}

static long findSection(const ProfileText &profile, const std::string &name)
{
    for (size_t i = 1; i < profile.sections.size(); i++)
        if (profile.sections[i].name == name) return (long)i;
    return -1;
}

static long findKey(const ProfileSection &section, const std::string &key)
{
    std::string found;
    for (size_t i = 0; i < section.lines.size(); i++)
        if (entryKey(section.lines[i], &found) && found == key) return (long)i;
    return -1;
}

static BOOL decodeValue(const std::string &line, std::vector<unsigned char> *value);

// Whether an entry line holds a value of at least one byte.
static BOOL holdsValue(const std::string &line)
{
    std::vector<unsigned char> value;
    return decodeValue(line, &value) && !value.empty();
}

// Adds a line to a section. A repeated key replaces the earlier line, the
// later being the newer, unless the repeat holds no value (empty or not
// hexadecimal) where the earlier one does: such a line never displaces a
// stored record.
static void addLine(ProfileSection *section, const std::string &line)
{
    std::string key;
    long earlier = entryKey(line, &key) ? findKey(*section, key) : -1;
    if (earlier < 0)
        section->lines.push_back(line);
    else if (holdsValue(line) || !holdsValue(section->lines[(size_t)earlier]))
        section->lines[(size_t)earlier] = line;
}

#define BYTE_ORDER_MARK "\xEF\xBB\xBF"

void parseProfile(const std::string &text, ProfileText *profile)
{
    profile->sections.assign(1, ProfileSection{"", false, {}});
    // An editor may put a UTF-8 byte-order mark before the first line; it is
    // no part of that line, and is written back as it was found.
    profile->byteOrderMark = text.compare(0, 3, BYTE_ORDER_MARK) == 0;
    std::vector<std::string> lines;
    splitLines(profile->byteOrderMark ? text.substr(3) : text, &lines);
    size_t current = 0;
    std::string name;
    for (const std::string &line : lines) {
        if (isSection(line, &name)) {
            long index = findSection(*profile, name);
            if (index < 0) {
                profile->sections.push_back(ProfileSection{name, true, {}});
                index = (long)profile->sections.size() - 1;
            }
            current = (size_t)index;
            continue;
        }
        // Lines before any section hold no entry Velk reads or writes: they
        // are kept exactly as they are, repeated keys and all, so that the
        // first line stays first and a byte-order mark at its start is never
        // taken for one before the text on the next read.
        if (current == 0)
            profile->sections[0].lines.push_back(line);
        else
            addLine(&profile->sections[current], line);
    }
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of an entry line "key=hex"; FALSE when it is not valid hex.
static BOOL decodeValue(const std::string &line, std::vector<unsigned char> *value)
{
    value->clear();
    std::string hex = trimmed(line.substr(line.find('=') + 1));
    if (hex.size() % 2 != 0) return FALSE;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return FALSE;
        value->push_back((unsigned char)(high * 16 + low));
    }
    return TRUE;
}

BOOL profileValue(const ProfileText &profile, PCSZ application, PCSZ key, std::vector<unsigned char> *value)
{
    long section = findSection(profile, application);
    if (section < 0) return FALSE;
    long line = findKey(profile.sections[(size_t)section], key);
    return line >= 0 && decodeValue(profile.sections[(size_t)section].lines[(size_t)line], value);
}

void setProfileValue(ProfileText *profile, PCSZ application, PCSZ key, const void *data, ULONG size)
{
    long index = findSection(*profile, application);
    if (index < 0 && data == nullptr) return;
    if (index < 0) {
        // A blank line before the new section when the text ends in a line.
        ProfileSection &last = profile->sections.back();
        if (!last.lines.empty() && !last.lines.back().empty()) last.lines.push_back("");
        profile->sections.push_back(ProfileSection{application, true, {}});
        index = (long)profile->sections.size() - 1;
    }
    ProfileSection &section = profile->sections[(size_t)index];
    long line = findKey(section, key);
    if (data == nullptr) {
        if (line >= 0) section.lines.erase(section.lines.begin() + line);
        return;
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string entry = std::string(key) + "=";
    for (ULONG i = 0; i < size; i++) {
        unsigned char byte = ((const unsigned char *)data)[i];
        entry += digits[byte >> 4];
        entry += digits[byte & 15];
    }
    if (line >= 0) {
        section.lines[(size_t)line] = entry;
        return;
    }
    size_t end = section.lines.size();
    while (end > 0 && section.lines[end - 1].empty()) end--;
    section.lines.insert(section.lines.begin() + (long)end, entry);
}

std::string profileText(const ProfileText &profile)
{
    std::string text = profile.byteOrderMark ? BYTE_ORDER_MARK : "";
    for (const ProfileSection &section : profile.sections) {
        if (section.named) text += "[" + section.name + "]\n";
        for (const std::string &line : section.lines) text += line + "\n";
    }
    return text;
}

static BOOL validName(PCSZ name, const char *forbidden)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '[') return FALSE;
    for (const char *p = name; *p != '\0'; p++)
        if (*p == '\n' || *p == '\r' || std::strchr(forbidden, *p) != nullptr) return FALSE;
    return TRUE;
}

BOOL validProfileNames(PCSZ application, PCSZ key)
{
    // Blanks at either end of a name are not read as part of it.
    for (PCSZ name : {application, key})
        if (name != nullptr && name[0] != '\0' && (isBlank(name[0]) || isBlank(name[std::strlen(name) - 1])))
            return FALSE;
    return validName(application, "]") && validName(key, "=") && key[0] != ';' && key[0] != '#';
}
