// Labels for File A and File B. A label belongs to the name it was bound to:
// once the Open Files dialog chooses another file for a side, that side
// shows its real name again.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/label.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

struct FileLabel {
    CHAR *label;
    CHAR *name; // the full name the label stands for, once bound
};
static FileLabel labels[2];

static void replace(CHAR **field, PCSZ text)
{
    std::free(*field);
    *field = text != nullptr ? strdup(text) : nullptr;
}

void setFileLabel(int side, PCSZ label)
{
    if (side < 0 || side > 1) return;
    replace(&labels[side].label, label);
    replace(&labels[side].name, nullptr);
}

void bindFileLabel(int side, PCSZ name)
{
    if (side < 0 || side > 1 || labels[side].label == nullptr) return;
    replace(&labels[side].name, name);
}

PCSZ fileLabel(int side)
{
    return side < 0 || side > 1 ? nullptr : labels[side].label;
}

PCSZ shownFileName(int side, PCSZ name)
{
    if (side < 0 || side > 1 || name == nullptr) return name;
    const FileLabel &entry = labels[side];
    if (entry.label == nullptr || entry.name == nullptr) return name;
    size_t length = std::strlen(entry.name);
    bool same = std::strcmp(entry.name, name) == 0;
    // A File B directory that the run completed with File A's file name.
    bool completed = length > 0 && entry.name[length - 1] == '/' &&
                     std::strncmp(entry.name, name, length) == 0 &&
                     std::strchr(name + length, '/') == nullptr;
    return same || completed ? entry.label : name;
}

PCSZ labelledFileName(int side, PCSZ name, PSZ buffer, ULONG size)
{
    PCSZ shown = shownFileName(side, name);
    if (shown == name || buffer == nullptr || size == 0) return name;
    CHAR format[64];
    WinLoadString(0, 0, IDS_LABELLED_NAME, sizeof format, format);
    std::snprintf(buffer, size, format, name, shown);
    return buffer;
}
