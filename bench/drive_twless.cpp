// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twless_drive: runs twless in a pseudo-terminal as a person would, for
// timing the whole process from outside (start, first screen, the keys,
// quitting) with a tool that times commands.
//
//   twless_drive [--send KEYS --until TEXT]... -- TWLESS ARG...
//
// The terminal is 80 x 24 (TERM xterm, a UTF-8 locale). It waits for the
// first screen (its status line's "page "), then for each pair sends KEYS
// and waits until twless has written TEXT after them, then sends q and
// waits for twless to end. Nothing but what twless does is in between: the
// waits are polls on the terminal. Exit status: twless's, or 1 when a TEXT
// does not come within 10 minutes.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

int usage() {
    std::fputs("usage: twless_drive [--send KEYS --until TEXT]... -- TWLESS ARG...\n", stderr);
    return 2;
}

// Reads what the terminal says until `text` appears after `since`.
bool until(int fd, std::string &out, size_t since, const std::string &text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (out.find(text, since) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[65536];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;  // twless ended
        out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

void send(int fd, const std::string &keys) {
    for (size_t at = 0; at < keys.size();) {
        const ssize_t n = write(fd, keys.data() + at, keys.size() - at);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::pair<std::string, std::string>> steps;
    int k = 1;
    for (; k < argc && std::strcmp(argv[k], "--") != 0; ++k) {
        if (std::strcmp(argv[k], "--send") != 0 || k + 3 >= argc || std::strcmp(argv[k + 2], "--until") != 0)
            return usage();
        steps.emplace_back(argv[k + 1], argv[k + 3]);
        k += 3;
    }
    if (k + 1 >= argc) return usage();
    char **command = argv + k + 1;
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("twless_drive: forkpty");
        return 1;
    }
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("TWLESS");
        execv(command[0], command);
        std::perror("twless_drive: exec");
        _exit(127);
    }
    std::string out;
    bool ok = until(fd, out, 0, "page ");
    for (const auto &[keys, text] : steps) {
        if (!ok) break;
        const size_t since = out.size();
        send(fd, keys);
        ok = until(fd, out, since, text);
    }
    if (ok) send(fd, "q");
    if (!ok) kill(pid, SIGKILL);
    // What twless writes as it ends, until the terminal closes.
    char buf[65536];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    if (!ok) {
        std::fprintf(stderr, "twless_drive: twless did not show what was waited for\n");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
