/*
 * Starts other programs with posix_spawnp from argument vectors and answers questions about what
 * can be started. startProcess and runProcess both go through spawn, which points the child's
 * input at /dev/null. startProcess first consults the test hook held under hookMutex, then hands
 * the child to the shared ChildReaper to be waited for later. runProcess reads a pipe to its end
 * and waits at once. openWithDesktop and whyNothingOpens classify their target with
 * isAddressWithScheme and rely on xdg-open.
 */
#include "platform/os/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace Os
{
namespace
{

std::mutex hookMutex;
ProcessStartHook startHook;

// Children started without waiting, reaped once they have ended.
class ChildReaper
{
public:
    ~ChildReaper() { reap(); }
    void add(pid_t child)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        children_.push_back(child);
    }
    void reap()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (size_t i = 0; i < children_.size();)
        {
            // WNOHANG makes this a poll: 0 means the child still runs and stays listed, while its
            // pid or -1 means it is gone and the entry is dropped.
            const pid_t result = waitpid(children_[i], nullptr, WNOHANG);
            if (result == 0)
                ++i;
            else
                children_.erase(children_.begin() + long(i)); // ended, or reaped by someone else
        }
    }

private:
    std::mutex mutex_;
    std::vector<pid_t> children_;
};

ChildReaper& reaper()
{
    static ChildReaper instance;
    return instance;
}

// Builds the null-terminated char* array that exec functions expect; the pointers borrow argv's
// buffers, so argv must outlive the result and stay unchanged while it is used.
std::vector<char*> argumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

bool isExecutableFile(const std::string& path)
{
    struct stat status
    {
    };
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts argv with its standard output on outputFd when that is not -1.
pid_t spawn(const std::vector<std::string>& argv, int outputFd)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing we start may read the host's own input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe end comes from pipe2 with O_CLOEXEC; dup2 gives the child a standard output without
    // that flag, while the original descriptors close at exec.
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    std::vector<char*> pointers = argumentPointers(argv);
    pid_t child = -1;
    // posix_spawnp searches PATH when argv[0] holds no '/', and it returns an error number instead
    // of setting errno, so only error == 0 counts as started.
    const int error = posix_spawnp(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

bool isAddressWithScheme(const std::string& target, std::string& scheme)
{
    // A scheme of two or more letters then ':'; "C:" stays a (relative) file name.
    size_t at = 0;
    while (at < target.size() && (std::isalnum(static_cast<unsigned char>(target[at])) || target[at] == '+' ||
                                  target[at] == '-' || target[at] == '.'))
        ++at;
    if (at < 2 || at >= target.size() || target[at] != ':' ||
        !std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    scheme.clear();
    for (size_t i = 0; i < at; ++i)
        scheme += char(std::tolower(static_cast<unsigned char>(target[i])));
    return true;
}

} // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    // inArgument tells an empty quoted argument from no argument, so a "" b gives three arguments,
    // the middle one empty.
    for (size_t i = 0; i < commandLine.size();)
    {
        const char c = commandLine[i];
        if (!quoted && (c == ' ' || c == '\t'))
        {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\')
        {
            size_t backslashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\')
            {
                ++backslashes;
                ++i;
            }
            // Example: three backslashes then a quote give one backslash and a literal quote, and
            // the quote is consumed; two backslashes give one and leave the quote to toggle
            // quoting below. Backslashes not before a quote are copied unchanged, as in a trailing
            // folder separator.
            if (i < commandLine.size() && commandLine[i] == '"')
            {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1)
                {
                    current += '"';
                    ++i;
                }
            }
            else
                current.append(backslashes, '\\');
            continue;
        }
        if (c == '"')
        {
            // Inside quotes, "" stands for one literal quote.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"')
            {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

bool startProcess(const std::vector<std::string>& argv)
{
    // The hook is copied under the lock and called after it is released, so a hook may itself call
    // setProcessStartHook without blocking on hookMutex.
    ProcessStartHook hook;
    {
        std::lock_guard<std::mutex> guard(hookMutex);
        hook = startHook;
    }
    if (hook)
        return hook(argv);
    reaper().reap();
    const pid_t child = spawn(argv, -1);
    if (child < 0)
        return false;
    reaper().add(child);
    return true;
}

int runProcess(const std::vector<std::string>& argv, std::string* output)
{
    int pipeFds[2] = {-1, -1};
    if (output != nullptr)
    {
        output->clear();
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return -1;
    }
    const pid_t child = spawn(argv, pipeFds[1]);
    // The parent's write end must close right after the start: read returns 0 only once every
    // write end is closed, so keeping it open would block the loop below forever.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (child < 0)
    {
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        return -1;
    }
    if (pipeFds[0] >= 0)
    {
        char buffer[4096];
        for (;;)
        {
            // Reads to end of file before waiting, so a child that writes more than the pipe holds
            // is never stuck while the parent waits for it. EINTR retries; any other error stops
            // with what was read.
            const ssize_t count = read(pipeFds[0], buffer, sizeof(buffer));
            if (count > 0)
                output->append(buffer, size_t(count));
            else if (count == 0 || errno != EINTR)
                break;
        }
        close(pipeFds[0]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool programExists(const std::string& name)
{
    if (name.empty())
        return false;
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name);
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;)
    {
        const size_t end = folders.find(':', start);
        const size_t length = (end == std::string::npos ? folders.size() : end) - start;
        // An empty entry means the current folder.
        std::string candidate = length == 0 ? std::string(1, '.') : folders.substr(start, length);
        candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool openWithDesktop(const std::string& target)
{
    if (target.empty())
        return false;
    std::string scheme;
    std::string argument = target;
    // An absolute path goes to xdg-open unchanged. An address with a scheme passes only for http
    // and https, so a "mailto:" address is refused.
    if (target[0] != '/' && isAddressWithScheme(target, scheme))
    {
        if (scheme != "http" && scheme != "https")
            return false;
    }
    else if (target[0] != '/')
    {
        char folder[PATH_MAX];
        if (getcwd(folder, sizeof(folder)) == nullptr)
            return false;
        argument = std::string(folder) + "/" + target;
    }
    return startProcess({"xdg-open", argument});
}

std::string whyNothingOpens(const std::string& target)
{
    if (programExists("xdg-open"))
        return {};
    std::string scheme;
    if (isAddressWithScheme(target, scheme) && (scheme == "http" || scheme == "https"))
        return "Nothing opens web pages here: install xdg-utils";
    return "Nothing opens folders here: install xdg-utils";
}

void setProcessStartHook(ProcessStartHook hook)
{
    std::lock_guard<std::mutex> guard(hookMutex);
    startHook = std::move(hook);
}

} // namespace Os
