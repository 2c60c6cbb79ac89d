// Read-then-write round trips of the profile text: any text is parsed,
// one entry is stored or removed, and the text written is parsed again.
// What was written must be what is read back, every other entry must read
// as it did before, the lines before any section must read back as they
// were written, the written text must hold each section and each key once,
// and writing it again, as it is or with the same entry stored once more,
// must change nothing.
#include <set>
#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/system/profiletext.h"

namespace {

struct Entry {
    std::string application, key;
};

// A line without the blanks (space, tab) at either end: how the reader
// takes section headers, keys and values that were edited by hand.
std::string trimmed(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// The key of an entry line, or "" for a comment or a line without one.
std::string keyOf(const std::string &line)
{
    std::string start = trimmed(line);
    size_t equals = line.find('=');
    if (start.empty() || start[0] == ';' || start[0] == '#' || equals == std::string::npos) return "";
    return trimmed(line.substr(0, equals));
}

bool sectionHeader(const std::string &line, std::string *name)
{
    std::string header = trimmed(line);
    if (header.size() < 2 || header.front() != '[' || header.back() != ']') return false;
    *name = header.substr(1, header.size() - 2);
    return true;
}

// The entries the parsed text holds, by name (names that could be written).
std::vector<Entry> entriesOf(const ProfileText &profile)
{
    std::vector<Entry> entries;
    for (const ProfileSection &section : profile.sections) {
        if (!section.named) continue;
        for (const std::string &line : section.lines) {
            std::string key = keyOf(line);
            if (key.empty()) continue;
            Entry entry{section.name, key};
            if (entry.application.find('\0') != std::string::npos ||
                entry.key.find('\0') != std::string::npos)
                continue;
            if (validProfileNames(entry.application.c_str(), entry.key.c_str())) entries.push_back(entry);
        }
    }
    return entries;
}

// What reading an entry gives: its bytes, or "absent".
std::string readEntry(const ProfileText &profile, const Entry &entry)
{
    std::vector<unsigned char> value;
    if (!profileValue(profile, entry.application.c_str(), entry.key.c_str(), &value)) return "absent";
    return "value:" + std::string(value.begin(), value.end());
}

// Each section header once in the text, each key once in its section.
void checkNoRepeats(const std::string &text)
{
    std::set<std::string> sections;
    std::set<std::pair<std::string, std::string>> keys;
    std::string current;
    bool named = false;
    // A byte-order mark the text was read with comes back before the first line.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        FUZZ_CHECK(end != std::string::npos, "written text ends without a line feed");
        std::string line = text.substr(start, end - start);
        FUZZ_CHECK(line.find('\r') == std::string::npos, "a CR was written");
        start = end + 1;
        if (sectionHeader(line, &current)) {
            FUZZ_CHECK(sections.insert(current).second, "section [%s] written twice", current.c_str());
            named = true;
            continue;
        }
        std::string key = keyOf(line);
        if (!named || key.empty()) continue;
        FUZZ_CHECK(keys.insert({current, key}).second, "key %s written twice", key.c_str());
    }
}

const char *const APPLICATIONS[] = {"Velk", "Other", "a b", "x[y"};
const char *const KEYS[] = {"Options", "k", "Opt", "key with blanks"};

// The reader takes a byte-order mark and blanks around names as a hand
// edit would mean them: the text read must say the same after a write.
void checkHandEdits(const std::string &text)
{
    ProfileText plain, marked;
    parseProfile(text, &plain);
    parseProfile("\xEF\xBB\xBF" + text, &marked);
    for (const Entry &entry : entriesOf(plain))
        FUZZ_CHECK(readEntry(marked, entry) == readEntry(plain, entry), "a byte-order mark changes [%s] %s",
                   entry.application.c_str(), entry.key.c_str());
    FUZZ_CHECK(profileText(marked) == "\xEF\xBB\xBF" + profileText(plain), "the byte-order mark is not kept");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input{data, size};
    uint8_t choice = input.byte(), which = input.byte(), length = input.byte();
    std::string value;
    for (int i = 0; i < (length & 0x7F) && input.size > 0; i++) value += (char)input.byte();
    bool remove = (length & 0x80) != 0;
    std::string text((const char *)input.data, input.size);

    ProfileText before;
    parseProfile(text, &before);
    std::vector<Entry> entries = entriesOf(before);
    // The entry to store: one the text already holds, or one of a few names.
    Entry target{APPLICATIONS[which & 3], KEYS[(which >> 2) & 3]};
    if ((choice & 1) != 0 && !entries.empty()) target = entries[(which >> 4) % entries.size()];
    if ((choice & 2) != 0 && !entries.empty())
        target.application = entries[(which >> 4) % entries.size()].application;

    ProfileText changed = before;
    setProfileValue(&changed, target.application.c_str(), target.key.c_str(), remove ? nullptr : value.data(),
                    (ULONG)value.size());
    std::string written = profileText(changed);
    checkNoRepeats(written);

    ProfileText after;
    parseProfile(written, &after);
    std::string read = readEntry(after, target);
    FUZZ_CHECK(read == (remove ? "absent" : "value:" + value), "stored entry reads back as %s", read.c_str());
    for (const Entry &entry : entries) {
        if (entry.application == target.application && entry.key == target.key) continue;
        FUZZ_CHECK(readEntry(after, entry) == readEntry(before, entry), "entry [%s] %s changed",
                   entry.application.c_str(), entry.key.c_str());
    }
    // What was written before any section reads back as it was written.
    FUZZ_CHECK(after.byteOrderMark == before.byteOrderMark, "the byte-order mark came or went");
    FUZZ_CHECK(after.sections[0].lines == changed.sections[0].lines, "the lines before any section changed");
    FUZZ_CHECK(profileText(after) == written, "writing the written text again changes it");
    // The next session stores the same entry again: the profile stays as it is.
    ProfileText again = after;
    setProfileValue(&again, target.application.c_str(), target.key.c_str(), remove ? nullptr : value.data(),
                    (ULONG)value.size());
    FUZZ_CHECK(profileText(again) == written, "a second write of the same entry changes the text");
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) checkHandEdits(text);
    return 0;
}
