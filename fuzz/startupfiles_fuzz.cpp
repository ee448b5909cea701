// Reads arbitrary bytes as one of the message-text files the start-up executes from the preferences
// folder (the first byte picks the box colours, the dialog folders or the recent items), through the
// same reading call, then writes the box colours and dialog folders back and reads what was written.
// The messages reach the application receiver object as they do at start-up, except those that end
// the program, open windows or files, or search the disk (a filter bound to "yol" for the run lets
// the others through); messages to the object maker are left out (the older-format patcher target
// reads those). Whatever the file says, reading must end and touch no memory it does not own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "preferences_support.h"
#include "yol/ext_boxcolor.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"
#include "yol/ext_yolapp.h"

namespace {

const std::set<std::string> &let_through() {
  static const std::set<std::string> s = {
      "boxcolor", "getboxcolor", "recentfile", "setdialogpath", "fileformat", "definesniffer", "definekind",
      "definejargon", "jargon", "killjargon", "interval", "setsleep", "seteventinterval", "setslop",
      "setpollthrottle", "setqueuethrottle", "refreshrate", "enablerefresh", "autoboxedit", "autoboxedit_patching",
      "autoboxedit_presentation", "selecttextonclick_patching", "selecttextonclick_presentation", "fixwidthratio",
      "setdefaultpatcherwidth", "setdefaultpatcherheight", "setmirrortoconsole", "setdlgtofilepath", "notypeinfo",
      "macsmartquotes", "snaptogrid", "newobjectlist", "tinge", "preempt", "portenforce", "modifiers", "bpatcher",
      "yolinwmenu", "definecommand", "shortcut", "lookupcommand", "getsleep", "getslop", "geteventinterval",
      "getrefreshrate", "getfixwidthratio", "getdefaultpatcherwidth", "getdefaultpatcherheight"};
  return s;
}

t_object *s_yol = nullptr;

void *filter_anything(t_object *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (s && let_through().count(s->s_name)) typedmess(s_yol, s, static_cast<short>(argc), argv);
  return nullptr;
}

t_object *make_filter() {
  t_class *c = class_new("startupfiles_filter", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, yol_method(filter_anything), "anything", A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  return static_cast<t_object *>(object_alloc(c));
}

const char *const kFiles[] = {"yolboxcolors.txt", "yoldialogpaths.txt", "recentitems.txt"};

void read_as(int which) {
  if (which == 0)
    boxcolor_init();
  else if (which == 1)
    fileutils_readprefs();
  else
    textpreferences_read(kFiles[2], 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *filter = [] {
    fuzzsupport::start_preferences([] { yolapp_receiver_init(); });
    s_yol = gensym("yol")->s_thing;
    return make_filter();
  }();
  if (size == 0) return 0;
  const int which = data[0] % 3;
  fuzzsupport::write_preferences_file(kFiles[which], data + 1, size - 1);
  t_symbol *yol = gensym("yol"), *maker = gensym("#N");
  t_object *held_maker = maker->s_thing;
  yol->s_thing = filter;
  maker->s_thing = nullptr;
  read_as(which);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  boxcolor_saveprefs();
  fileutils_saveprefs();
  read_as(0);
  read_as(1);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  maker->s_thing = held_maker;
  yol->s_thing = s_yol;
  fileutils_reset();
  return 0;
}
