/*
 * Runs the installed ending function if there is one; when none is installed, or it returns,
 * flushes the C streams and exits without running destructors.
 */
#include "programa.h"

#include <cstdio>
#include <cstdlib>

namespace quelvar {
namespace {
std::function<void(int)>& encerrador() {
    static std::function<void(int)> f;
    return f;
}
}  // namespace

void EncerraPrograma(int status) {
    if (encerrador()) encerrador()(status);
    std::fflush(nullptr);
    std::_Exit(status);
}

void instalarEncerrador(std::function<void(int)> f) { encerrador() = std::move(f); }

}  // namespace quelvar
