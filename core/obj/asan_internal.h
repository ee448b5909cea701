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

#endif
