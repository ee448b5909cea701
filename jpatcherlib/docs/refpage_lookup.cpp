// The class information by class name, as the editors and views ask for it (kept apart so that a
// program may bring its own).
#include "yol/jrefpage.h"
#include "docs/refpage_internal.h"

YOL_BEGIN_C

t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *classname) {
  return refpage_classinfo_copy(classname);
}

YOL_END_C
