// What the MIDI system's tests share: driver classes of the test program, a program bundle whose
// "mididrivers" folder holds plain files named after them (the system makes each by the file's
// name), a preferences folder of the test's own, and messages to "#SM" from text.
//
// The drivers log what reaches them into log():
//   "tdrv"     accepted; ports in1, in2 (input) and out1 (output); creates and deletes ports by
//              request (out1 cannot be deleted); its own preference line "#MD mine 5"; "hello".
//   "tdrv2"    accepted; port "second" in each direction; nothing optional.
//   "talsa"    accepted under the default driver's name; port "a1" in each direction.
//   "trefuse"  answers "mididriverinfo" without accepting; "tnoinfo" has no "mididriverinfo".
#ifndef YOL_MIDISYSTEM_TESTS_SYSMIDI_FIXTURE_H
#define YOL_MIDISYSTEM_TESTS_SYSMIDI_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "files/path_internal.h"
#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "temp_tree.h"
#include "sysmidi_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace miditest {

// A function-local static in an inline function, so every file that includes this header shares
// one list. SetUp empties it, and a test may clear it again midway to drop what start-up logged.
inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

// What the output functions received: port name, count and bytes, and whether on the main thread.
struct Sent {
  std::string port;
  t_atom_long count, b1, b2, b3;
  std::thread::id thread;
  // The thread takes part in the comparison, so an expected entry fails when the right bytes
  // arrive on the wrong thread.
  bool operator==(const Sent &o) const {
    return port == o.port && count == o.count && b1 == o.b1 && b2 == o.b2 && b3 == o.b3 && thread == o.thread;
  }
};
inline std::vector<Sent> &sent() {
  static std::vector<Sent> s;
  return s;
}

// The MIDI driver part has to stay first: object_alloc's result is cast to this type, and the
// system uses the same pointer as a t_mididriver.
struct TestDriver {
  t_mididriver d;
  t_symbol *cls;
};

// Gives the class name, not the name the driver reports: "talsa" calls itself "alsa" to the system
// but still logs as "talsa". It needs cls, so driver_new sets that first.
inline std::string name_of(TestDriver *x) { return x->cls->s_name; }

// Runs on whichever thread sends, and the list has no lock, so a test joins its sending thread
// before it reads sent(). The 1 returned here is what sysmidi_sendbytes answers.
inline t_atom_long test_output(t_object *, t_midiportinfo *p, t_atom_long count, t_atom_long b1, t_atom_long b2,
                               t_atom_long b3) {
  sent().push_back({p->p_name->s_name, count, b1, b2, b3, std::this_thread::get_id()});
  return 1;
}

// Declared ahead because make_class takes its address, while the body stands after class_of, which
// it calls.
inline void *driver_new(t_symbol *s, t_atom_long, t_atom *);

inline void driver_free(TestDriver *x) { log().push_back(name_of(x) + " free"); }

// "trefuse" fills in name and output like the rest, so a clear d_accepted is all that sets it
// apart.
inline void driver_info(TestDriver *x) {
  const std::string c = name_of(x);
  x->d.d_accepted = c != "trefuse";
  x->d.d_name = gensym(c == "talsa" ? "alsa" : c.c_str());
  x->d.d_output = test_output;
}

// One counter runs through both directions and starts again for each driver. For "tdrv", in1 gets
// 100 and reference 1001, in2 101 and 1002, out1 102 and 1003; "tdrv2" begins at 100 again. The
// ids come from the system instead, so they differ between drivers.
inline void make_ports(TestDriver *x, std::vector<std::string> ins, std::vector<std::string> outs) {
  t_atom_long n = 0;
  for (auto *names : {&ins, &outs}) {
    for (const std::string &name : *names) {
      t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 100 + n++, gensym(name.c_str()), &x->d.d_ob,
                                             names == &ins, MIDIPORT_ENABLE | MIDIPORT_SAVED);
      // The counter has already moved on in the call above, hence 1001 and not 1000 for the first
      // port. sysmidi_data1toport finds a port by this reference.
      p->p_refs[0] = static_cast<t_int32>(1000 + n);
    }
  }
}

// A wrong system pointer adds text to the log line, so a test's exact comparison of the log fails.
inline void driver_setup(TestDriver *x, t_sysmidi *sys) {
  log().push_back(name_of(x) + " setup" + (sys == sysmidi_getinstance() ? "" : " (not the system)"));
  const std::string c = name_of(x);
  if (c == "tdrv") make_ports(x, {"in1", "in2"}, {"out1"});
  if (c == "tdrv2") make_ports(x, {"second"}, {"second"});
  if (c == "talsa") make_ports(x, {"a1"}, {"a1"});
}

inline void driver_saveprefs(TestDriver *x, t_symbol *md, t_binbuf *b) {
  log().push_back(name_of(x) + " saveprefs " + md->s_name);
  // The format reads two symbols and a long from variable arguments, where nothing converts the
  // type; a bare 5 would be passed as an int. At the next start-up the line comes back through
  // driver_mine.
  if (name_of(x) == "tdrv") binbuf_vinsert(b, "ssl", gensym("#MD"), gensym("mine"), t_atom_long{5});
}

// By the time of this call p_enable holds the new value, so the old one has to come as an
// argument: switching a port off logs "1->0".
inline void driver_portenable(TestDriver *x, t_midiportinfo *p, t_ptr_int previous) {
  log().push_back(name_of(x) + " portenable " + p->p_name->s_name + " " + std::to_string(previous) + "->" +
                  std::to_string(p->p_enable));
}

inline void driver_plain(TestDriver *x, t_symbol *s) { log().push_back(name_of(x) + " " + s->s_name); }
inline void driver_openports(TestDriver *x) { driver_plain(x, gensym("openports")); }
inline void driver_stop(TestDriver *x) { driver_plain(x, gensym("stop")); }
inline void driver_setupdialog(TestDriver *x) { driver_plain(x, gensym("setupdialog")); }
inline void *driver_mine(TestDriver *x, t_atom_long v) {
  log().push_back(name_of(x) + " mine " + std::to_string(v));
  return nullptr;  // the answer of a preference file's last line
}

// Puts a space before each atom, so the result can follow a selector directly: the atoms 1 and two
// give " 1 two". Atoms that aren't symbols are shown as whole numbers.
inline std::string atoms_text(t_atom_long argc, t_atom *argv) {
  std::string t;
  for (t_atom_long i = 0; i < argc; ++i) {
    t += " ";
    if (atom_gettype(argv + i) == A_SYM) t += atom_getsym(argv + i)->s_name;
    else t += std::to_string(atom_getlong(argv + i));
  }
  return t;
}

inline void driver_hello(TestDriver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  log().push_back(name_of(x) + " " + s->s_name + atoms_text(argc, argv));
}

// Serves both create messages and tells the direction from the selector. It reads the first atom
// unchecked, counting on the system to turn away requests with missing or bad arguments. A driver
// name after the port's name is just logged.
inline void driver_createport(TestDriver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  log().push_back(name_of(x) + " " + s->s_name + atoms_text(argc, argv));
  sysmidi_createport(sysmidi_uniqueid(), 7, atom_getsym(argv), &x->d.d_ob, s == gensym("createinport"),
                     MIDIPORT_ENABLE | MIDIPORT_BYREQUEST | MIDIPORT_SAVED);
}

// Logs before it answers, so a refused request shows up too. It deletes nothing itself: 0 in
// answer refuses, 1 agrees. Comparing pointers is enough because gensym gives one symbol per name.
inline void driver_deleteport(TestDriver *x, t_midiportinfo *p, t_ptr_int input, t_int16 *answer) {
  log().push_back(name_of(x) + " delete " + p->p_name->s_name + " " + std::to_string(input));
  *answer = p->p_name != gensym("out1");
}

// What a class leaves out matters as much as what it has: "tnoinfo" is dropped for lack of
// "mididriverinfo", and "tdrv2" gives the error for drivers that can't create or delete ports.
inline t_class *make_class(const char *name) {
  t_class *c = class_new(name, yol_method(driver_new), yol_method(driver_free), sizeof(TestDriver), nullptr,
                         A_GIMME, 0);
  const std::string n = name;
  if (n != "tnoinfo") class_addmethod(c, yol_method(driver_info), "mididriverinfo", A_CANT, 0);
  class_addmethod(c, yol_method(driver_setup), "setup", A_CANT, 0);
  class_addmethod(c, yol_method(driver_saveprefs), "saveprefs", A_CANT, 0);
  class_addmethod(c, yol_method(driver_portenable), "portenable", A_CANT, 0);
  if (n == "tdrv") {
    class_addmethod(c, yol_method(driver_openports), "openports", 0);
    class_addmethod(c, yol_method(driver_stop), "stop", 0);
    class_addmethod(c, yol_method(driver_setupdialog), "setupdialog", 0);
    class_addmethod(c, yol_method(driver_mine), "mine", A_LONG, 0);
    class_addmethod(c, yol_method(driver_hello), "hello", A_GIMME, 0);
    class_addmethod(c, yol_method(driver_createport), "createinport", A_GIMME, 0);
    class_addmethod(c, yol_method(driver_createport), "createoutport", A_GIMME, 0);
    class_addmethod(c, yol_method(driver_deleteport), "deleteinport", A_CANT, 0);
    class_addmethod(c, yol_method(driver_deleteport), "deleteoutport", A_CANT, 0);
  }
  class_register(CLASS_BOX, c);
  return c;
}

// Adds a null entry for a name not seen before. The reference points into a vector, so it holds
// only until another new name is added.
inline t_class *&class_of(const std::string &name) {
  static std::vector<std::pair<std::string, t_class *>> classes;
  for (auto &c : classes)
    if (c.first == name) return c.second;
  classes.emplace_back(name, nullptr);
  return classes.back().second;
}

// The logged " #SM_DI" shows that the symbol was bound to the system while the driver was being
// made; tests expect it unbound after start-up.
inline void *driver_new(t_symbol *s, t_atom_long, t_atom *) {
  auto *x = static_cast<TestDriver *>(object_alloc(class_of(s->s_name)));
  if (!x) return nullptr;
  x->cls = s;
  t_object *di = gensym("#SM_DI")->s_thing;
  log().push_back(std::string(s->s_name) + " new" + (di == &sysmidi_getinstance()->s_ob ? " #SM_DI" : ""));
  return x;
}

// Runs before each test, but the classes outlive the tests, so they are made the first time only.
// The check has already added the entry, so the assignment doesn't grow the list.
inline void register_drivers() {
  for (const char *n : {"tdrv", "tdrv2", "talsa", "trefuse", "tnoinfo"})
    if (!class_of(n)) class_of(n) = make_class(n);
}

class MidiSystem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }  // "yol" passes "midi" lines on
  void SetUp() override {
    register_drivers();
    log().clear();
    sent().clear();
    t_fileref self;
    fileref_fromapp(&self);
    // Keeps the real bundle's path before the test's own bundle replaces it; TearDown puts it
    // back.
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, saved_, sizeof saved_), 0);
    bundle_ = tree.dir("Yol.app");
    tree.dir("Yol.app/Contents/MacOS");
    tree.dir("Yol.app/Contents/support");
    config_ = tree.dir("config");
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since setenv may invalidate what getenv returned. hadconfig_ tells an unset
    // variable from an empty one, so TearDown can restore either.
    oldconfig_ = old ? old : "";
    hadconfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ASSERT_EQ(path_setappbundle(bundle_.c_str()), 0);
    path_setuplists(1);
    // Taken before start() installs the system's hooks, so TearDown can hand the earlier ones
    // back.
    sched_getmidihooks(&hooks_);
  }
  void TearDown() override {
    sysmidi_reset();
    sysmidi_setmousehook(nullptr);
    sched_setmidihooks(&hooks_);
    path_setappbundle(saved_);
    path_setuplists(0);
    if (hadconfig_) setenv("XDG_CONFIG_HOME", oldconfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

  // A "mididrivers" folder with one plain file per name.
  void drivers(std::vector<std::string> files) {
    // Call this before start(), which loads the drivers. The lists are set up again because SetUp
    // did so before this folder existed.
    tree.dir("Yol.app/Contents/support/mididrivers");
    for (const std::string &f : files) tree.file("Yol.app/Contents/support/mididrivers/" + f, "");
    path_setuplists(1);
  }
  // Start-up's MIDI step, as the program takes it.
  void start() {
    sysmidi_installhooks();
    sched_midiinit(1);
  }
  // Shutdown's MIDI step, then the system is gone (its drivers and ports freed).
  void stop_and_reset() {
    // The order matters: sched_close has the preferences written while the ports still exist. A
    // later start() in the same test reads those files.
    sched_close();
    sysmidi_reset();
  }

  // The message to "#SM" (selector and atoms from the text).
  static void send(const std::string &text) { miditest::send_text(text); }

  static t_midiportinfo *in(const char *name) { return sysmidi_nametoport(sysmidi_getinstance(), gensym(name), 1); }
  static t_midiportinfo *out(const char *name) {
    return sysmidi_nametoport(sysmidi_getinstance(), gensym(name), 0);
  }
  static std::vector<std::string> names(t_atom_long input) {
    std::vector<std::string> v;
    // The callback is a plain function pointer, so the lambda can't capture and gets the vector
    // through the void pointer.
    sysmidi_iterate([](t_midiportinfo *p, void *a) { static_cast<std::vector<std::string> *>(a)->push_back(p->p_name->s_name); },
                    &v, input);
    return v;
  }

  // The preferences folder's file, "" when it is missing.
  std::string prefs_path(const std::string &file) const { return config_ + "/yolapp Folder/" + file; }
  std::string read_prefs(const std::string &file) const {
    // Binary mode keeps the "\r" line ends as written. A missing file adds nothing to the stream,
    // which gives "".
    std::ifstream f(prefs_path(file), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void write_prefs(const std::string &file, const std::string &text) {
    tree.dir("config/yolapp Folder");
    tree.file("config/yolapp Folder/" + file, text);
  }

  yoltest::TempTree tree{"yolmidi"};
  std::string bundle_, config_, oldconfig_;
  bool hadconfig_ = false;
  char saved_[YOL_PATH_CHARS];
  t_sched_midihooks hooks_{};
};

}  // namespace miditest

#endif
