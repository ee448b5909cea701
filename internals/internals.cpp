// Set-up of the built-in object classes.
#include <mutex>

#include "maker_internal.h"
#include "yol/ext_expr.h"
#include "yol/ext_internals.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_setclock.h"

YOL_BEGIN_C

void internals_init(void) {
  static std::once_flag once;
  // Later calls skip the list; a concurrent first call waits until it is done.
  std::call_once(once, [] {
    // The table comes first, because groups such as lists_init add names to the object maker.
    for (void (*fn)(void) : {objmaker_table_init, buses_init, operators_init, numbers_init, routing_init,
                             lists_init, expr_init, print_init, control_init, setclock_init, loadbang_init,
                             miditools_init})
      fn();
  });
}

YOL_END_C
