// Whether this build runs under AddressSanitizer (gcc and clang tell it differently): YOL_ASAN.
#ifndef YOL_ASAN_INTERNAL_H
#define YOL_ASAN_INTERNAL_H

#if defined(__SANITIZE_ADDRESS__)
#define YOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YOL_ASAN 1
#endif
#endif

// Marks memory the kernel's own allocators hold unused (poisoned) or hand out (unpoisoned), so that
// a stray access is caught as it would be for the system allocator; nothing without the sanitizer.
#ifdef YOL_ASAN
#include <sanitizer/asan_interface.h>
#define YOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define YOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define YOL_POISON(p, n) ((void)(p), (void)(n))
#define YOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#endif
