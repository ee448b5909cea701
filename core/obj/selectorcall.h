// Calls of methods found by selector, through the type the caller expects.
//
// A class registers its methods as plain function pointers (`method`); whoever finds one by
// selector calls it through the type that the selector's convention gives (the object, then the
// arguments the message declares). That type may differ from the one the method was written with
// in ways the calling conventions of this system pass alike: a pointer to the class's own record
// where the caller passes a t_object *, a pointer to one kind of record or another, words passed
// for arguments the method does not read. clang's check of call types (-fsanitize=function)
// reports such calls; it is left out at these call sites alone, and nowhere else.
#ifndef YOL_SELECTORCALL_H
#define YOL_SELECTORCALL_H

#include <utility>

#include "yol/ext_mess.h"

#if defined(__clang__)
#define YOL_CALL_BY_SELECTOR __attribute__((no_sanitize("function")))
#else
#define YOL_CALL_BY_SELECTOR
#endif

// Calls the method through the function type Fn.
template <typename Fn, typename... A>
YOL_CALL_BY_SELECTOR inline auto selector_call(method m, A &&...args) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(m))(std::forward<A>(args)...);
}

#endif
