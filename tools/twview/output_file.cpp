/*
 * Writes a complete in-memory result either to a named file or to standard output. Both ways go
 * through one loop that copes with partial writes, and both report failure as text, with an empty
 * string for success. For a named file the data goes to a temporary neighbour, which gets its
 * permissions, is closed and only then takes the final name.
 */
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace twview {

namespace {

// write() may take only part of the data, so the loop carries on from `done`; an interrupted call
// is simply repeated. Empty data succeeds without a call.
std::string write_all(int fd, const std::string &data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        done += static_cast<size_t>(n);
    }
    return {};
}

// The mode a plain creat() would give: 0666 less the umask. Read once before
// main, while no other thread can create files under a changed umask.
const mode_t kFileMode = [] {
    // umask() can only be read by setting it, so the second call puts the old value back. A umask
    // of 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

}  // namespace

std::string write_file_atomically(const std::string &path, const std::string &data) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's directory because rename() cannot cross file
    // systems: "out/a.txt" gives "out/.a.txt.XXXXXX".
    std::string tmpl = dir + "." + name + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return std::strerror(errno);
    const std::string tmp = buf.data();
    std::string error = write_all(fd, data);
    // mkstemp() creates the file readable and writable by its owner alone, so the usual mode is
    // set before the rename.
    if (error.empty() && fchmod(fd, kFileMode) != 0) error = std::strerror(errno);
    // Closes even after an earlier failure, but the first error is the one kept.
    if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && rename(tmp.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) unlink(tmp.c_str());
    return error;
}

std::string write_stdout(const std::string &data) {
    std::string error = write_all(STDOUT_FILENO, data);
    return error;
}

}  // namespace twview
