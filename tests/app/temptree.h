// A temporary directory tree for the tests that need files on disk (names,
// dialogs, the folder scan, batch mode), removed again at the end. `root`
// is its real full name without a trailing '/', "" when none could be made.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

struct TempTree {
    std::string root;

    TempTree()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/velk-app-XXXXXX";
        char *made = mkdtemp(pattern.data());
        char *real = made ? realpath(made, nullptr) : nullptr;
        root = real ? real : "";
        std::free(real);
    }
    ~TempTree()
    {
        std::error_code ignored;
        // Unreadable directories must be readable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    std::string path(const std::string &relative) const { return root + "/" + relative; }
    void file(const std::string &relative, const std::string &text = "line\n") const
    {
        std::ofstream(path(relative)) << text;
    }
    void dir(const std::string &relative) const { std::filesystem::create_directories(path(relative)); }
    // Writes `bytes` as the whole of the file, making the folders above it;
    // false when it cannot be written.
    bool write(const std::string &relative, const std::string &bytes) const
    {
        std::string full = path(relative);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
        FILE *file = std::fopen(full.c_str(), "wb");
        if (!file) return false;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }
};

// Changes the current directory for the life of the object.
struct InDirectory {
    std::string previous;
    explicit InDirectory(const std::string &where)
    {
        char here[4096];
        previous = getcwd(here, sizeof here) ? here : "/";
        if (chdir(where.c_str()) != 0) std::abort();
    }
    ~InDirectory()
    {
        if (chdir(previous.c_str()) != 0) std::abort();
    }
};
