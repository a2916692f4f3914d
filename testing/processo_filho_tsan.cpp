// Under ThreadSanitizer only. QProcess starts its child with clone(CLONE_VM | CLONE_VFORK):
// until it execs, the child runs on the parent's memory, and the sanitizer's calls in it
// change the state the parent's thread keeps. The sanitizer never sees that clone, so after
// the first child it reports races that are not there (the long listing's slots, for one).
// Here such a clone becomes a fork the sanitizer follows, and the parent still waits, as
// vfork makes it, until the child has exec'd or ended.
#include "sob_tsan.h"

#if defined(__SANITIZE_THREAD__)
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int clone(int (*funcao)(void*), void* pilha, int bandeiras, void* arg, ...) {
    va_list ap;
    va_start(ap, arg);
    pid_t* ptid = va_arg(ap, pid_t*);
    void* tls = va_arg(ap, void*);
    pid_t* ctid = va_arg(ap, pid_t*);
    va_end(ap);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto original = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    if ((bandeiras & kVfork) != kVfork || (bandeiras & CLONE_THREAD) != 0)
        return original(funcao, pilha, bandeiras, arg, ptid, tls, ctid);
    // Closed on exec or at the end of the child: then the parent goes on.
    int fim[2];
    if (pipe2(fim, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fim[0]);
        _exit(funcao(arg));
    }
    const int erro = errno;
    close(fim[1]);
    if (pid < 0) {
        close(fim[0]);
        errno = erro;
        return -1;
    }
    char c;
    while (read(fim[0], &c, 1) < 0 && errno == EINTR) {
    }
    close(fim[0]);
    if ((bandeiras & CLONE_PIDFD) != 0) {
        const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) return -1;
        *reinterpret_cast<int*>(ptid) = pidfd;
    }
    return pid;
}
#endif
