#pragma once
// __SANITIZE_THREAD__ in a ThreadSanitizer build, by GCC (which defines it) or by Clang
// (which only has the feature).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) && !defined(__SANITIZE_THREAD__)
#define __SANITIZE_THREAD__ 1
#endif
#endif
