// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "program.h"

namespace twview {

namespace {

using twtools::quote_name;

// Device and inode together identify a file, so two paths that reach it through a symbolic or hard
// link compare equal.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};

std::optional<FileId> id_of(const struct stat &st) { return FileId{st.st_dev, st.st_ino}; }

// Uses stat, not lstat, so a symbolic link yields its target's identity; nullopt when the path
// doesn't exist or can't be examined.
std::optional<FileId> path_id(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return id_of(st);
}

std::optional<FileId> fd_id(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return id_of(st);
}

bool is_directory(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Two output names for one file: the file itself when it exists, else its
// directory and name (so "d/./a.txt" and "d/a.txt" meet).
struct OutputKey {
    std::optional<FileId> file;
    std::optional<FileId> dir;
    std::string name, path;
    bool same(const OutputKey &o) const {
        // Two existing files are settled by identity alone, which also catches two differently
        // named hard links.
        if (file && o.file) return *file == *o.file;
        // At least one file isn't there yet, so the same directory and last component mean the
        // same file to be; the raw paths decide only when a directory can't be examined.
        if (dir && o.dir) return *dir == *o.dir && name == o.name;
        return path == o.path;
    }
};

OutputKey key_of(const std::string &path) {
    OutputKey k;
    k.path = path;
    k.file = path_id(path);
    const auto slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" (the plain prefix would be empty), "d/a.txt" gives
    // "d".
    k.dir = path_id(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    k.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return k;
}

}  // namespace

bool name_targets(const Options &o, Targets &t, std::string &error) {
    t.paths.assign(o.files.size(), std::string());
    t.refused.assign(o.files.size(), std::string());
    if (!o.output || *o.output == "-") {
        if (o.files.size() > 1) {
            error = "several FILEs need -o DIR";
            // Without -o every result would go to the one standard output.
            return false;
        }
    } else if (o.files.size() > 1 || is_directory(*o.output) || o.output->back() == '/') {
        // Several FILEs make the -o name a directory even if it doesn't exist yet, as does a
        // trailing slash with a single FILE.
        const std::string &dir = *o.output;
        t.directory = dir;
        for (size_t i = 0; i < o.files.size(); ++i)
            t.paths[i] = dir + (dir.back() == '/' ? "" : "/") + twdoc::output_name(o.files[i], o.format);
    } else if (*o.output != "-") {
        t.paths[0] = *o.output;
    }
    return true;
}

void refuse_conflicts(const Options &o, Targets &t) {
    const size_t n = o.files.size();
    std::vector<std::optional<FileId>> inputs(n);
    for (size_t i = 0; i < n; ++i) inputs[i] = o.files[i] == "-" ? fd_id(STDIN_FILENO) : path_id(o.files[i]);

    std::vector<OutputKey> keys(n);
    std::optional<FileId> stdout_file;
    struct stat st {};
    // Only a regular file counts: a terminal or device may be both standard input and output
    // without harm.
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) stdout_file = id_of(st);

    for (size_t i = 0; i < n; ++i) {
        const std::string &target = t.paths[i];
        const std::optional<FileId> out = target.empty() ? stdout_file : path_id(target);
        if (!target.empty()) keys[i] = key_of(target);
        if (out) {
            // Checked against every input, not just its own, since writing one result could
            // destroy a document still to be read.
            for (size_t k = 0; k < n; ++k) {
                if (!inputs[k] || !(*inputs[k] == *out)) continue;
                const std::string what = target.empty() ? "standard output" : "its output " + quote_name(target);
                t.refused[i] =
                    quote_name(o.files[i]) + ": " + what + " is the input " + quote_name(o.files[k]) + "; nothing written";
                break;
            }
        }
        if (!t.refused[i].empty() || target.empty()) continue;
        for (size_t k = 0; k < i; ++k) {
            // A refused output writes nothing, so it blocks no later one; of several inputs
            // sharing a target, the first not refused keeps it.
            if (t.paths[k].empty() || !t.refused[k].empty() || !keys[i].same(keys[k])) continue;
            t.refused[i] = quote_name(o.files[i]) + ": its output " + quote_name(target) + " would overwrite that of " +
                           quote_name(o.files[k]);
            break;
        }
    }
}

}  // namespace twview
