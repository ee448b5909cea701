// The About window: a small locked patcher, built when the About command first asks for it, that
// shows the program's picture and its version; built again after its window was closed. Also the
// entry through which start-up hands its progress lines, which shows nothing.
#include "sysabout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "yol/ext_atomconv.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_utils.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"

namespace {

t_class *s_class = nullptr;
t_sysabout *s_instance = nullptr;

constexpr double kWidth = 570, kHeight = 486;
constexpr const char kPicture[] = "yol5about.png";

t_atom_long sysabout_notify(t_sysabout *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == gensym("free") && sender == x->patcher) x->patcher = nullptr;
  return 0;
}

t_atom_long sysabout_updatecommand(t_sysabout *x, t_symbol *command, t_atom_long *enabled) {
  if (enabled) *enabled = 1;
  return object_commandenabled(&x->ob, command);
}

}  // namespace

YOL_BEGIN_C

void sysabout_post(const char *, ...) {}

t_yol_err sysabout_initclass(void) {
  s_class = class_new("sysabout", nullptr, yol_method(sysabout_free), sizeof(t_sysabout), nullptr, 0);
  class_addmethod(s_class, yol_method(sysabout_notify), "notify", A_CANT, 0);
  class_addmethod(s_class, yol_method(sysabout_updatecommand), "updatecommand", A_CANT, 0);
  return class_register(CLASS_NOBOX, s_class);
}

void sysabout_getversion(char *out) {
  out[0] = 0;
  // The program's version stands for the bundle's short version string.
  juce::JUCEApplication *app = juce::JUCEApplication::getInstance();
  const juce::String version = app ? app->getApplicationVersion() : juce::String();
  if (version.isNotEmpty()) std::snprintf(out, SYSABOUT_VERSION_SIZE, "Version %.255s", version.toRawUTF8());
}

void sysabout_attrtext(const t_rect *work, char *out, size_t size) {
  const double left = work->x + 0.5 * work->width - kWidth / 2, top = work->y + 0.5 * work->height - kHeight / 2;
  std::snprintf(out, size, "@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"", left, top,
                kWidth, kHeight);
}

void sysabout_makepatcher(t_sysabout *x) {
  t_rect work{};
  jmonitor_getdisplayrect(1, 0, &work);
  char text[256];
  sysabout_attrtext(&work, text, sizeof text);
  t_dictionary *d = dictionary_sprintf("%s", text);
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  if (!patcher) return;
  object_attr_setchar(patcher, gensym("locked"), 1);
  object_attr_setsym(patcher, gensym("title"), gensym(" "));
  object_attr_setchar(patcher, gensym("noedit"), 1);
  for (const char *script : {"flags nozoom", "flags nominimize", "flags nogrow", "exec"})
    object_method_parse(patcher, gensym("window"), script, nullptr);
  if (object_attach_byptr(x, patcher) != YOL_ERR_NONE) {
    object_register(CLASS_NOBOX, symbol_unique(), patcher);
    object_attach_byptr(x, patcher);
  }
  char version[SYSABOUT_VERSION_SIZE];
  sysabout_getversion(version);
  newobject_sprintf(patcher,
                    "@yolclass comment @patching_position 5 5 @fixwidth 1 @text \"%s\" @fontname Arial @fontsize 11.6 "
                    "@textcolor .8 .8 .8 1. @bgcolor 1. 1. 1. 0.",
                    version);
  // The picture comes from the search path: where the program has none, the box is left out rather
  // than report a missing file each time.
  char name[YOL_PATH_CHARS];  // the search may write a path name this long
  std::snprintf(name, sizeof name, "%s", kPicture);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) == 0) {
    objectpalette_initboxclasses();  // "fpic", the picture box
    newobject_sprintf(patcher, "@yolclass fpic @patching_rect 0. 0. %.0f. %.0f. @pic %s @autofit 1", kWidth, kHeight,
                      kPicture);
  }
  x->patcher = reinterpret_cast<t_jpatcher *>(patcher);
}

t_sysabout *sysabout_new(void) {
  auto *x = static_cast<t_sysabout *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->patcher = nullptr;
  sysabout_makepatcher(x);
  s_instance = x;
  return x;
}

void sysabout_free(t_sysabout *x) {
  if (x->patcher) {
    t_object *p = reinterpret_cast<t_object *>(x->patcher);
    x->patcher = nullptr;
    object_free(p);
  }
  if (s_instance == x) s_instance = nullptr;
}

void sysabout_show(t_atom_long) {
  if (!s_class) sysabout_initclass();
  if (!s_instance)
    sysabout_new();
  else if (!s_instance->patcher)
    sysabout_makepatcher(s_instance);
  if (!s_instance || !s_instance->patcher) return;
  t_object *patcher = reinterpret_cast<t_object *>(s_instance->patcher);
  object_method(patcher, gensym("vis"));
  if (t_object *view = jpatcher_get_firstview(patcher)) object_attr_setobj(view, gensym("owner"), &s_instance->ob);
}

t_sysabout *sysabout_get(void) { return s_instance; }

YOL_END_C
