#pragma once
// Permission bits do not bind the superuser, and the suite often runs as root. Tests of
// permission failures run their body through runUnprivileged: under root it runs in a child
// process with the ids of an ordinary user, otherwise in place.

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// The ids of "nobody".
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

// Returns the body's result (0 to 255), or -1 when the child could not run it. The body must not
// use test assertions: report through the result.
inline int runUnprivileged(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid(kUnprivilegedGroup) != 0 || ::setuid(kUnprivilegedUser) != 0)
            ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
