// Reads arbitrary bytes as one of the message-text files the start-up executes from the preferences
// folder (the first byte picks the box colours, the dialog folders, the recent items or the MIDI
// preferences), through the same reading call, then writes the box colours, dialog folders and MIDI
// driver settings back and reads what was written. The messages reach the application receiver
// object and the MIDI system (a driver of the target's own with two ports of each kind) as they do
// at start-up, except those that end the program, open windows or files, or search the disk
// (filters bound to "yol" and "#SM" for the run let the others through); messages to the object
// maker are left out (the older-format patcher target reads those). Whatever the file says,
// reading must end and touch no memory it does not own.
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
#include "yol/ext_linklist.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmidi.h"
#include "sysmidi_internal.h"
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

// A stand-in bound to a receiver's name for the run: it hands on the messages its test lets through.
struct Filter {
  t_object ob;
  t_object *target;
  bool (*lets)(const char *selector);
};

void *filter_anything(Filter *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (s && x->target && x->lets(s->s_name)) typedmess(x->target, s, fuzzsupport::message_count(static_cast<size_t>(argc)), argv);
  return nullptr;
}

Filter *make_filter(bool (*lets)(const char *)) {
  static t_class *c = [] {
    t_class *k = class_new("startupfiles_filter", nullptr, nullptr, sizeof(Filter), nullptr, 0);
    class_addmethod(k, yol_method(filter_anything), "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<Filter *>(object_alloc(c));
  x->target = nullptr;
  x->lets = lets;
  return x;
}

bool yol_lets(const char *s) { return let_through().count(s) != 0; }
// The MIDI system's messages but those that open its windows or search for drivers.
bool midi_lets(const char *s) {
  static const std::set<std::string> kept = {"open", "systemsetup", "autosetup", "revert"};
  return kept.count(s) == 0;
}

// The MIDI system made again with a driver of its own and ports "a" and "b" in each direction.
t_mididriver *restart_midi() {
  static t_class *c = [] {
    t_class *k = class_new("startupfiles_driver", nullptr, nullptr, sizeof(t_mididriver), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  sysmidi_reset();
  sysmidi_init();
  t_sysmidi *sys = sysmidi_getinstance();
  if (!sys) std::abort();
  auto *d = static_cast<t_mididriver *>(object_alloc(c));
  d->d_name = gensym("fuzzdrv");
  d->d_accepted = 1;
  d->d_output = nullptr;
  linklist_append(sys->s_drivers, d);
  t_atom_long n = 0;
  for (const t_atom_long input : {1, 0})
    for (const char *name : {"a", "b"})
      sysmidi_createport(sysmidi_uniqueid(), n++, gensym(name), &d->d_ob, input, MIDIPORT_ENABLE | MIDIPORT_SAVED);
  return d;
}

const char *const kFiles[] = {"yolboxcolors.txt", "yoldialogpaths.txt", "recentitems.txt", "midi@fuzzdrv.txt"};

void read_as(int which, t_mididriver *driver) {
  if (which == 0)
    boxcolor_init();
  else if (which == 1)
    fileutils_readprefs();
  else if (which == 2)
    textpreferences_read(kFiles[2], 0, 0);
  else
    sysmidi_restoreprefs(sysmidi_getinstance(), driver);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Filter *filters[2] = {};
  if (!filters[0]) {
    fuzzsupport::start_preferences([] { yolapp_receiver_init(); });
    filters[0] = make_filter(yol_lets);
    filters[1] = make_filter(midi_lets);
    filters[0]->target = gensym("yol")->s_thing;
  }
  if (size == 0) return 0;
  const int which = data[0] % 4;
  t_mididriver *driver = restart_midi();
  filters[1]->target = gensym("#SM")->s_thing;
  fuzzsupport::write_preferences_file(kFiles[which], data + 1, size - 1);
  t_symbol *yol = gensym("yol"), *midi = gensym("#SM"), *maker = gensym("#N");
  t_object *held_maker = maker->s_thing;
  yol->s_thing = &filters[0]->ob;
  midi->s_thing = &filters[1]->ob;
  maker->s_thing = nullptr;
  read_as(which, driver);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  boxcolor_saveprefs();
  fileutils_saveprefs();
  midi->s_thing = filters[1]->target;
  sysmidi_savedriverprefs(driver, sysmidi_getinstance());
  midi->s_thing = &filters[1]->ob;
  for (int again = 0; again < 4; ++again) read_as(again == 2 ? 3 : again, driver);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  maker->s_thing = held_maker;
  yol->s_thing = filters[0]->target;
  midi->s_thing = filters[1]->target;
  fileutils_reset();
  return 0;
}
