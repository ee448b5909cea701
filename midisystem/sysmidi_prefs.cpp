// Each driver's preference file, "midi@<name>.txt" in the preferences folder: the port settings
// that the user makes and the driver's own lines, written at shutdown and run when the driver is
// loaded.
//
// A port made by request is written as the request that makes it again ("#SM createinport NAME
// DRIVER"), followed by its settings, so that it comes back with them.
#include <cstdio>
#include <cstring>

#include "files/dialog_internal.h"
#include "sysmidi_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// The text preference files. The kernel's own calls stand in for the application's, which follow
// the same rules.
t_yol_err prefs_folder(short *path) { return dialogprefs_preferences_path("", 1, path); }
t_binbuf *prefs_open() { return static_cast<t_binbuf *>(dialogprefs_open()); }
t_yol_err prefs_close(t_binbuf *b, const char *name, short path) { return dialogprefs_close(b, name, path); }
t_yol_err prefs_read(const char *name) { return dialogprefs_read(name, 0, 0); }

struct Writing {
  t_binbuf *b;
  t_mididriver *driver;
  t_atom_long input;
};

void write_port(t_midiportinfo *p, void *arg) {
  auto *w = static_cast<Writing *>(arg);
  if (p->p_driver != &w->driver->d_ob || !p->p_saved) return;
  t_symbol *sm = gensym("#SM");
  t_symbol *which = gensym(w->input ? "innum" : "outnum");
  if (p->p_byrequest)
    binbuf_vinsert(w->b, "ssss", sm, gensym(w->input ? "createinport" : "createoutport"), p->p_name,
                   w->driver->d_name);
  binbuf_vinsert(w->b, "ssssl", sm, gensym("portabbrev"), which, p->p_name, static_cast<t_atom_long>(p->p_abbrev));
  binbuf_vinsert(w->b, "ssssl", sm, gensym("portoffset"), which, p->p_name, static_cast<t_atom_long>(p->p_offset));
  binbuf_vinsert(w->b, "sssll", sm, gensym("portenable"), p->p_name, static_cast<t_atom_long>(p->p_enable),
                 w->input ? t_atom_long{0} : t_atom_long{1});
}

}  // namespace

YOL_BEGIN_C

void sysmidi_driverprefname(t_mididriver *driver, char *name) {
  if (!name) return;
  std::snprintf(name, SYSMIDI_PREFNAME_CHARS, "midi@%s.txt", driver && driver->d_name ? driver->d_name->s_name : "");
}

void sysmidi_restoreprefs(t_sysmidi *, t_mididriver *driver) {
  if (!driver) return;
  char name[SYSMIDI_PREFNAME_CHARS];
  sysmidi_driverprefname(driver, name);
  t_symbol *md = gensym("#MD");
  t_object *previous = md->s_thing;
  md->s_thing = &driver->d_ob;
  if (prefs_read(name) != 0 && driver->d_name && std::strcmp(driver->d_name->s_name, SYSMIDI_DEFAULT_DRIVER) == 0)
    prefs_read("yolmidiprefs.txt");
  md->s_thing = previous;
}

void sysmidi_savedriverprefs(t_mididriver *driver, t_sysmidi *x) {
  if (!driver || !x) return;
  short path = 0;
  if (prefs_folder(&path) != 0) return;
  t_binbuf *b = prefs_open();
  if (!b) return;
  binbuf_vinsert(b, "ssss", gensym("yol"), gensym("midi"), gensym("driverselect"), gensym(""));
  for (t_atom_long input = 1; input >= 0; --input) {
    Writing w{b, driver, input};
    sysmidi_iterate(write_port, &w, input);
  }
  t_object *d = &driver->d_ob;
  if (zgetfn(d, gensym("saveprefs"))) object_method(d, gensym("saveprefs"), gensym("#MD"), b);
  else getfn(d, gensym("saveprefs"));  // reports what is missing
  char name[SYSMIDI_PREFNAME_CHARS];
  sysmidi_driverprefname(driver, name);
  prefs_close(b, name, path);
}

void sysmidi_saveprefs(t_sysmidi *x) {
  if (!x) return;
  for (t_atom_long i = 0, n = linklist_getsize(x->s_drivers); i < n; ++i)
    sysmidi_savedriverprefs(static_cast<t_mididriver *>(linklist_getindex(x->s_drivers, i)), x);
}

YOL_END_C
