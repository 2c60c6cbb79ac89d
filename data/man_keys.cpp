// Writes the KEYS section of the man page, in help2man's include format,
// from the main window's accelerator table and menu bar: every command the
// table reaches, with all its keys and its name as the menu shows it, then
// the keys the text area handles itself. Made at build time, so the page
// lists the keys the window has.
//
//   velk_man_keys OUTPUT
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/pm.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

struct Command {
    bool system;
    USHORT id;
    std::string keys, name;
};

// Commands the keys reach that no menu names.
struct Unlisted {
    USHORT id;
    const char *name;
};
const Unlisted unlisted[] = {
    {CMD_OPEN_FILES, "Open other files"},
    {CMD_NEXT_DIFFERENCE, "Go to the next difference"},
    {CMD_PREV_DIFFERENCE, "Go to the previous difference"},
};

struct KeyName {
    USHORT vk;
    const char *name;
};
const KeyName keyNames[] = {
    {VK_BACKSPACE, "Backspace"},
    {VK_TAB, "Tab"},
    {VK_ESC, "Esc"},
    {VK_SPACE, "Space"},
    {VK_PAGEUP, "Page Up"},
    {VK_PAGEDOWN, "Page Down"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},
    {VK_ENTER, "Enter"},
    {VK_NEWLINE, "Enter"},
};

// The key of an accelerator as the menus write it ("Ctrl+Shift+Z"); empty
// for a key without a name here.
std::string keyText(const ACCEL &accel)
{
    std::string text;
    if (accel.fs & AF_CONTROL) text += "Ctrl+";
    if (accel.fs & AF_SHIFT) text += "Shift+";
    if (accel.fs & AF_ALT) text += "Alt+";
    if (!(accel.fs & AF_VIRTUALKEY)) {
        if (accel.key < 0x21 || accel.key > 0x7E) return "";
        char c = (char)accel.key;
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        return text + c;
    }
    if (accel.key >= VK_F1 && accel.key <= VK_F12) return text + "F" + std::to_string(accel.key - VK_F1 + 1);
    for (const KeyName &k : keyNames)
        if (k.vk == accel.key) return text + k.name;
    return "";
}

// A menu item's text without its mnemonic mark, key text and trailing dots.
std::string itemName(PCSZ text)
{
    std::string name;
    for (const char *p = text; *p && *p != '\t'; ++p)
        if (*p != '~') name += *p;
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

// The name of a command: "Save composite (File menu)" from the menu that
// holds it, or from the list of commands no menu names; empty when neither has it.
std::string commandName(const MENUDEF *bar, bool system, USHORT id)
{
    for (ULONG i = 0; i < bar->cItems; ++i) {
        const MENUITEMDEF &pull = bar->items[i];
        if (!pull.submenu) continue;
        for (ULONG j = 0; j < pull.submenu->cItems; ++j) {
            const MENUITEMDEF &item = pull.submenu->items[j];
            if (item.id != id || !item.text || ((item.afStyle & MIS_SYSCOMMAND) != 0) != system) continue;
            return itemName(item.text) + " (" + itemName(pull.text) + " menu)";
        }
    }
    if (!system)
        for (const Unlisted &u : unlisted)
            if (u.id == id) return u.name;
    return "";
}

// Escapes what troff would read as a request or an escape.
std::string troff(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk_man_keys OUTPUT\n");
        return 2;
    }
    const ACCELTABLE *table = findAccelResource(ID_VELK);
    const MENUDEF *bar = findMenuResource(ID_VELK);
    if (!table || !bar) {
        std::fprintf(stderr, "velk_man_keys: no accelerator table or menu bar\n");
        return 1;
    }
    std::vector<Command> commands;
    for (USHORT i = 0; i < table->cAccel; ++i) {
        const ACCEL &accel = table->aaccel[i];
        bool system = (accel.fs & AF_SYSCOMMAND) != 0;
        std::string key = keyText(accel);
        if (key.empty()) {
            std::fprintf(stderr, "velk_man_keys: accelerator %u has a key without a name (0x%X)\n", i,
                         accel.key);
            return 1;
        }
        Command *command = nullptr;
        for (Command &c : commands)
            if (c.system == system && c.id == accel.cmd) command = &c;
        if (!command) {
            std::string name = commandName(bar, system, accel.cmd);
            if (name.empty()) {
                std::fprintf(stderr,
                             "velk_man_keys: command %u has keys but no name: add it to a menu or to "
                             "the list of commands no menu names\n",
                             accel.cmd);
                return 1;
            }
            commands.push_back({system, accel.cmd, "", name});
            command = &commands.back();
        }
        // A key is listed once; "Delete" is another key than "Alt+Delete".
        if ((", " + command->keys + ",").find(", " + key + ",") == std::string::npos)
            command->keys += (command->keys.empty() ? "" : ", ") + key;
    }

    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "[KEYS]\n"
                      "In the window, the keys of the commands (the menus show them too):\n");
    for (const Command &c : commands)
        std::fprintf(out, ".TP\n.B %s\n%s.\n", troff(c.keys).c_str(), troff(c.name).c_str());
    std::fprintf(out, ".PP\n"
                      "In the text area, Up and Down move the cursor line, Page Up and Page Down\n"
                      "move by a page, Ctrl+Home and Ctrl+End go to the first and the last line\n"
                      "of the view; Left and Right shift the text sideways, Home shows the lines\n"
                      "from their start and End their ends. The mouse wheel scrolls three lines\n"
                      "a notch, with Shift sideways. A click on the strip at the right edge shows\n"
                      "the lines drawn there.\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
