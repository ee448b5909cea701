// The MIDI system's object: start-up with the loading of the drivers, shutdown, and the count of
// input packets the ring had no room for.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "objects/midiobjects_internal.h"
#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

t_class *s_sysmidi_class = nullptr;
t_qelem *s_dropped_qelem = nullptr;

// A file of no known type reads as type 0 here, where the type '????' stands for it.
constexpr t_fourcc kDriverTypes[] = {0, YOL_FOURCC('?', '?', '?', '?'), YOL_FOURCC('i', 'L', 'a', 'F'),
                                     YOL_FOURCC('A', 'A', 'x', 'L'), YOL_FOURCC('i', 'L', 'a', 'X')};

bool is_driver_type(t_fourcc type) {
  return std::find(std::begin(kDriverTypes), std::end(kDriverTypes), type) != std::end(kDriverTypes);
}

t_linklist *new_list(t_atom_long flags) {
  t_linklist *l = linklist_new();
  linklist_flags(l, flags);
  return l;
}

// Makes the file's class and keeps it when it is an accepted driver: true when it was kept.
bool try_file(t_sysmidi *x, const char *name, short folder, t_fourcc type) {
  if (!is_driver_type(type)) return false;
  loader_setpath(type, folder);
  t_symbol *di = gensym("#SM_DI");
  t_object *previous = di->s_thing;
  di->s_thing = &x->s_ob;
  auto *d = static_cast<t_object *>(newinstance(gensym(name), 0, nullptr));
  di->s_thing = previous;
  loader_setpath(0, 0);
  if (!d) return false;
  if (!zgetfn(d, gensym("mididriverinfo"))) {
    object_free(d);
    return false;
  }
  object_method(d, gensym("mididriverinfo"));
  auto *driver = reinterpret_cast<t_mididriver *>(d);
  if (!driver->d_accepted) {
    object_free(d);
    return false;
  }
  if (zgetfn(d, gensym("setup"))) object_method(d, gensym("setup"), x);
  else getfn(d, gensym("setup"));  // reports what is missing
  linklist_append(x->s_drivers, d);
  sysmidi_restoreprefs(x, driver);
  return true;
}

// Tries every file of the folder, in the order of their names: how many were accepted.
t_atom_long try_folder(t_sysmidi *x, short folder) {
  std::vector<std::pair<std::string, t_fourcc>> files;
  if (t_folderstate *state = path_openfolder(folder)) {
    char name[MAX_FILENAME_CHARS];
    t_int32 type = 0;
    while (path_foldernextfile(state, &type, name, 0)) files.emplace_back(name, static_cast<t_fourcc>(type));
    path_closefolder(state);
  }
  std::sort(files.begin(), files.end());
  t_atom_long accepted = 0;
  for (const auto &f : files)
    if (try_file(x, f.first.c_str(), folder, f.second)) ++accepted;
  return accepted;
}

void dropped_report(void *) {
  if (const t_atom_long n = midiring_takedropped())
    error("sysmidi: %ld MIDI input packets dropped: the input ring was full", static_cast<long>(n));
}

void dropped_notify() {
  if (s_dropped_qelem) qelem_set(s_dropped_qelem);
}

void sysmidi_free(t_sysmidi *x) {
  linklist_chuck(x->s_drivers);
  linklist_chuck(x->s_inports);
  linklist_chuck(x->s_outports);
}

}  // namespace

YOL_BEGIN_C

t_sysmidi *g_sysmidi = nullptr;

void sysmidi_installhooks(void) {
  t_sched_midihooks h;
  sched_getmidihooks(&h);
  h.usingdriver = sysmidi_usingdriver;
  h.init = sysmidi_init;
  h.stop = sysmidi_stop;
  midiobjects_fillhooks(&h);
  sched_setmidihooks(&h);
}

void sysmidi_dropped_init(void) {
  if (!s_dropped_qelem) s_dropped_qelem = qelem_new(nullptr, yol_method(dropped_report));
  midiring_setdropnotify(dropped_notify);
}

void sysmidi_init(void) {
  if (g_sysmidi) return;
  if (!s_sysmidi_class) {
    t_class *c = class_new("sysmidi", nullptr, yol_method(sysmidi_free), sizeof(t_sysmidi), nullptr, 0);
    sysmidi_addmessages(c);
    class_register(CLASS_NOBOX, c);
    s_sysmidi_class = c;
  }
  auto *x = static_cast<t_sysmidi *>(object_alloc(s_sysmidi_class));
  if (!x) return;
  x->s_inchans = x->s_outchans = 16;
  x->s_drivers = new_list(CONTAINER_FLAG_REF);
  x->s_inports = new_list(CONTAINER_FLAG_DATA);
  x->s_outports = new_list(CONTAINER_FLAG_DATA);
  g_sysmidi = x;
  gensym("#SM")->s_thing = &x->s_ob;
  midiring_clear();
  sysmidi_dropped_init();

  short folder = 0;
  t_atom_long accepted = 0;
  if (path_sysnameinpath("mididrivers", &folder) == 0) accepted = try_folder(x, folder);
  if (!accepted) {
    char name[YOL_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", SYSMIDI_DEFAULT_DRIVER);
    const t_fourcc bundles[] = {YOL_FOURCC('i', 'L', 'a', 'X'), YOL_FOURCC('i', 'L', 'a', 'F')};
    short where = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &where, &type, bundles, 2) == 0) accepted = try_folder(x, where);
  }
  if (!accepted) {
    error("No midi driver folder or default driver");
    return;
  }
  x->s_inchans = static_cast<t_int16>(16 * linklist_getsize(x->s_inports));
  x->s_outchans = static_cast<t_int16>(16 * linklist_getsize(x->s_outports));
}

void sysmidi_stop(void) {
  t_sysmidi *x = g_sysmidi;
  if (!x) return;
  sysmidi_saveprefs(x);
  for (t_atom_long i = 0, n = linklist_getsize(x->s_drivers); i < n; ++i) {
    auto *d = static_cast<t_object *>(linklist_getindex(x->s_drivers, i));
    if (d && zgetfn(d, gensym("stop"))) object_method(d, gensym("stop"));
  }
}

t_sysmidi *sysmidi_getinstance(void) { return g_sysmidi; }

t_atom_long sysmidi_hasdriver(void) { return g_sysmidi && linklist_getsize(g_sysmidi->s_drivers) > 0 ? 1 : 0; }

t_atom_long sysmidi_usingdriver(void) { return sysmidi_hasdriver(); }

void sysmidi_openports(void) {
  t_sysmidi *x = g_sysmidi;
  if (!x || x->s_opened) return;
  x->s_opened = 1;
  for (t_atom_long i = 0, n = linklist_getsize(x->s_drivers); i < n; ++i) {
    auto *d = static_cast<t_object *>(linklist_getindex(x->s_drivers, i));
    if (d && zgetfn(d, gensym("openports"))) object_method(d, gensym("openports"));
  }
}

void sysmidi_setup(void) { midisetup_show(); }

void sysmidi_reset(void) {
  t_sysmidi *x = g_sysmidi;
  if (!x) return;
  // The drivers first: their threads may still be handing packets of their ports over.
  while (linklist_getsize(x->s_drivers) > 0) {
    auto *d = static_cast<t_object *>(linklist_getindex(x->s_drivers, 0));
    linklist_chuckindex(x->s_drivers, 0);
    object_free(d);
  }
  for (t_linklist *ports : {x->s_inports, x->s_outports}) {
    while (linklist_getsize(ports) > 0) {
      auto *p = static_cast<t_midiportinfo *>(linklist_getindex(ports, 0));
      linklist_chuckindex(ports, 0);
      sysmidi_freeport(p);
    }
  }
  gensym("#SM")->s_thing = nullptr;
  g_sysmidi = nullptr;
  object_free(x);
  sysmidi_resetids();
  midiring_clear();
  midiring_takedropped();
}

YOL_END_C
