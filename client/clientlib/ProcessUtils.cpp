/*
 * Sleeps, and answers questions about processes from the entries Linux keeps under /proc. An
 * answer is a snapshot: a process may end, or its pid be taken over, before the caller acts on it.
 * Lookups that fail come back as an empty text, an empty list, false or 0 instead of an error. The
 * search by executable walks the numeric directories of /proc and resolves each one with the same
 * link reader that callers can use directly.
 */
#include "ProcessUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

void SleepMilliseconds(int ms)
{
    if (ms < 0)
        return;
    struct timespec t;
    t.tv_sec = ms / 1000;
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep writes the time still left into t, so passing t as both arguments continues the
    // pause after a signal instead of starting it again.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool IsProcessRunning(int pid)
{
    char path[4096];
    snprintf(path, sizeof path, "/proc/%d", pid);
    return access(path, F_OK) == 0;
}

namespace {

// "/proc/<pid>/<entry>", or "/proc/self/<entry>" for pid 0.
std::string processEntry(int pid, const char* entry)
{
    return (pid == 0 ? std::string("/proc/self/") : "/proc/" + std::to_string(pid) + "/") + entry;
}

} // namespace

std::string ExecutableOfProcess(int pid)
{
    char target[512];
    // readlink adds no terminating zero, so the text is built from the returned length. A target
    // longer than 511 bytes arrives cut.
    const ssize_t n = readlink(processEntry(pid, "exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    return std::string(target, static_cast<size_t>(n));
}

std::string CommandNameOfProcess(int pid)
{
    FILE* file = fopen(processEntry(pid, "comm").c_str(), "re");
    if (!file)
        return std::string();
    char name[64] = {};
    const bool read = fgets(name, sizeof name, file) != nullptr;
    fclose(file);
    if (!read)
        return std::string();
    std::string text(name);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> CommandLineOfProcess(int pid)
{
    std::vector<std::string> words;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
    FILE* file = fopen(path, "r");
    if (!file)
        return words;
    std::string word;
    int c;
    size_t total = 0;
    // The words are separated by zero bytes: "ls\0-l\0" gives "ls" and "-l". At most 65535 bytes
    // are kept, and a word cut off there is still added after the loop.
    while ((c = fgetc(file)) != EOF && ++total < 65536) {
        if (c == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    fclose(file);
    return words;
}

bool IsOwnUsersProcess(int pid)
{
    if (pid <= 0)
        return false;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d", pid);
    struct stat st;
    return stat(path, &st) == 0 && st.st_uid == getuid();
}

int FindProcessByExecutable(const std::string& name)
{
    const bool baseNameMode = name.find('/') == std::string::npos;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    int found = 0;
    while (struct dirent* entry = readdir(proc)) {
        const std::string id(entry->d_name);
        // Skips the entries of /proc that are no process, such as "self" or "meminfo".
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // An unreadable link gives "", so such a process is passed over even if its name would
        // match.
        std::string exe = ExecutableOfProcess(atoi(id.c_str()));
        if (exe.empty())
            continue;
        // With the name "sh", "/usr/bin/sh" is cut to "sh" before the comparison; with
        // "/usr/bin/sh" the whole path must be equal.
        if (baseNameMode) {
            const size_t slash = exe.rfind('/');
            if (slash != std::string::npos)
                exe.erase(0, slash + 1);
        }
        if (exe == name) {
            found = atoi(id.c_str());
            break;
        }
    }
    closedir(proc);
    return found;
}

bool IsProcessRunningByExecutable(const std::string& name)
{
    return FindProcessByExecutable(name) != 0;
}
