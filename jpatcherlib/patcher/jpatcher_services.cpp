// The patcher's two debug counters, which reach the debug value object.
#include "patcher/jpatcher_internal.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yoldebug.h"

namespace {

t_atom_long s_instances = 0;
t_atom_long s_bytecount = 0;

}  // namespace

YOL_BEGIN_C

void jpatcher_debug_count(t_atom_long delta) {
  static t_symbol *const instances = gensym("jpatcher_instances");
  static t_symbol *const bytecount = gensym("jpatcher_bytecount");
  s_instances += delta;
  // Bytes follow the same delta as instances, so a negative delta takes back what the matching
  // positive one added. Only the struct itself counts, not memory it points to.
  s_bytecount += delta * static_cast<t_atom_long>(sizeof(t_jpatcher));
  yoldebug_setformat(instances, "l", s_instances);
  // The total is already updated, so enabling debugging later shows the right figure.
  if (yoldebug_isenabled()) yoldebug_setformat(bytecount, "l", s_bytecount);
}

t_atom_long jpatcher_debug_instances(void) { return s_instances; }

YOL_END_C
