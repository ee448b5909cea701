// The main thread's abort point around a toolkit callback that reaches objects: a paint that sends
// an object "paint", and the mouse, key, drop and timer callbacks. Each runs its body with an abort
// point of kind 0, as every step of the main tick does, so that a stack overflow inside unwinds to
// the callback and gets its report (not "no matching exception"), and the kernel's unwinding never
// crosses the toolkit's own frames. Inside a callback that a modal loop of the tick dispatches, the
// callback's point is the innermost one and catches first; the tick's stays in force around it.
//
//   void BoxComponent::paint(juce::Graphics &g) {
//     jui_callback([&] { ...send the object "paint"... });
//   }
#ifndef YOL_JUI_CALLBACK_H
#define YOL_JUI_CALLBACK_H

#include <type_traits>

#include "yol/ext_prefix.h"

// Runs fn(arg) with the abort point: 0 when it returned, non-zero when an unwinding ended it.
t_ptr_int jui_callback_call(void (*fn)(void *arg), void *arg);

// The same for any callable.
template <class F>
t_ptr_int jui_callback(F &&body) {
  using Body = std::remove_reference_t<F>;
  return jui_callback_call([](void *arg) { (*static_cast<Body *>(arg))(); },
                           const_cast<void *>(static_cast<const void *>(&body)));
}

#endif
