// Calls that pass a variadic caller's arguments on unchanged (object_method, object_new and the
// like).
//
// A function reached this way was written with its own parameter list, which the kernel does not
// know: integers and pointers go in the integer registers and then the stack, doubles in the
// floating-point registers. The caller's words are read as WORDCALL_WORDS pointer-sized words and
// WORDCALL_DOUBLES doubles and the function is called through one fixed, non-variadic type that
// passes all of them, so that each of its parameters finds what the caller passed in the same
// place: its n-th integer or pointer parameter gets the n-th word, its n-th floating-point
// parameter the n-th double (the rule of the 64-bit calling conventions this system runs on, which
// give integers and floating-point values separate registers and spill only integers when at most
// WORDCALL_DOUBLES doubles are passed). Words the caller did not pass are read as whatever the
// caller's frame holds and ignored by the function.
#ifndef YOL_WORDCALL_H
#define YOL_WORDCALL_H

#include <cstdarg>

#include "obj/selectorcall.h"
#include "yol/ext_prefix.h"

enum { WORDCALL_WORDS = 16, WORDCALL_DOUBLES = 8 };

struct t_wordcall_args {
  void *w[WORDCALL_WORDS];
  double d[WORDCALL_DOUBLES];
};

// Reads the words and doubles that follow the last named argument. The caller may have passed
// fewer: the reads then take unrelated stack or register contents, never used.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address, noinline))
#endif
inline void
wordcall_read(t_wordcall_args *a, va_list ap) {
  for (void *&w : a->w) w = va_arg(ap, void *);
  for (double &d : a->d) d = va_arg(ap, double);
}

#define YOL_WORDCALL_PARAMS                                                                               \
  void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, \
      void *, void *, void *, double, double, double, double, double, double, double, double
#define YOL_WORDCALL_ARGS(a)                                                                          \
  (a).w[0], (a).w[1], (a).w[2], (a).w[3], (a).w[4], (a).w[5], (a).w[6], (a).w[7], (a).w[8], (a).w[9], \
      (a).w[10], (a).w[11], (a).w[12], (a).w[13], (a).w[14], (a).w[15], (a).d[0], (a).d[1], (a).d[2], \
      (a).d[3], (a).d[4], (a).d[5], (a).d[6], (a).d[7]

// f(prefix..., words..., doubles...): the prefix arguments are pointers (the object, an attribute,
// a selector) that come before the caller's words.
// Calls by selector by design: the word-passing type is not the callee's own (see above).
template <typename... P>
YOL_CALL_BY_SELECTOR inline void *wordcall(method f, const t_wordcall_args &a, P... prefix) {
  using Fn = void *(*)(P..., YOL_WORDCALL_PARAMS);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(f))(prefix..., YOL_WORDCALL_ARGS(a));
}

#endif
