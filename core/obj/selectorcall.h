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

// Calls a callback that its owner registered through a function type whose first parameter is a
// generic object (the owner's own record in the callee), the same rule as above.
template <typename F, typename... A>
YOL_CALL_BY_SELECTOR inline auto callback_call(F f, A &&...args) {
  return f(std::forward<A>(args)...);
}

#endif
