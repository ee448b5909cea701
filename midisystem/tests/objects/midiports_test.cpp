// How the MIDI objects change port: by name ("port NAME" or the name as the selector), from the
// port pop-up on a double-click, and when their port is deleted; and what an object made before
// the MIDI system is up listens or sends to.
#include "fake_windows.h"
#include "midiobjects_fixture.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_sysmenu.h"
#include "yol/jbox.h"

namespace {

using midiobjtest::L;
using midiobjtest::MidiObjects;
using midiobjtest::S;
using midiobjtest::Strings;

struct Ports : MidiObjects {
  void SetUp() override {
    MidiObjects::SetUp();
    two_ports();  // "loopback" a at offset 0, "second" b at offset 16
  }
  // Whether a note on the input port reaches the object (its recorders).
  bool hears(const char *port) {
    arrive(port, {0x90, 60, 100});
    return !take().empty();
  }
  // As the box sends it.
  static void dblclick(t_object *x) { object_method(x, gensym("dblclick")); }
  // The output port the object's next note goes to ("" none).
  std::string sends_to(t_object *x) {
    in(x, 0, "int", {L(60)});
    Strings s = take_sent();
    return s.empty() ? "" : s[0].substr(0, s[0].find(':'));
  }
};

TEST_F(Ports, ANameChoosesThePortAndAnUnknownOneChangesNothing) {
  t_object *note = make("notein");
  t_object *raw = make("midiin");
  t_object *out = make("noteout");
  in(raw, 0, "enable", {L(0)});
  for (t_object *x : {note, raw}) {
    in(x, 0, "enable", {L(1)});
    in(x, 0, "port", {S("second")});
    EXPECT_FALSE(hears("loopback")) << object_classname(x)->s_name;
    EXPECT_TRUE(hears("second"));
    in(x, 0, "loopback");  // the name as the selector
    in(x, 0, "port", {S("nosuch")});
    EXPECT_TRUE(hears("loopback"));
    EXPECT_FALSE(hears("second"));
    in(x, 0, "enable", {L(0)});
  }
  in(out, 0, "b");  // the letter of "second"
  EXPECT_EQ(sends_to(out), "second");
  in(out, 2, "int", {L(3)});  // a named port stays whatever the channel
  EXPECT_EQ(sends_to(out), "second");
}

// The pop-up answers the item the user chooses (0: dismissed).
t_int16 g_choice = 0;
t_atom_long choose(t_sysmenu *menu, t_int16, t_int16, t_int16) {
  return g_choice ? (static_cast<t_atom_long>(sysmenu_getid(menu)) << 16) | g_choice : 0;
}

TEST_F(Ports, DoubleClickChoosesFromThePortPopUp) {
  t_object *note = make("notein 1");
  t_object *raw = make("midiin");
  t_object *out = make("noteout");
  // Without a display nothing is chosen.
  for (t_object *x : {note, raw, out}) dblclick(x);
  EXPECT_TRUE(hears("loopback"));
  EXPECT_EQ(sends_to(out), "loopback");

  sysmenu_setpopuphook(choose);
  g_choice = 4;  // after "All Devices by Channel" and a separator: the second port
  dblclick(note);
  dblclick(out);
  g_choice = 2;  // midiin's pop-up has no "All Devices" item
  dblclick(raw);
  EXPECT_FALSE(hears("loopback"));
  arrive("second", {0x90, 60, 100});
  EXPECT_EQ(take(), (Strings{"0:144", "0:60", "0:100", "1:100", "0:60"}));  // midiin, then notein
  EXPECT_EQ(sends_to(out), "second");
  in(out, 2, "int", {L(2)});
  EXPECT_EQ(sends_to(out), "second");  // picked: the channel does not move it

  g_choice = 1;  // "All Devices by Channel": every port again, and the channel chooses
  dblclick(note);
  dblclick(out);
  in(raw, 0, "enable", {L(0)});
  EXPECT_TRUE(hears("loopback"));
  EXPECT_EQ(sends_to(out), "loopback");
  sysmenu_setpopuphook(nullptr);
}

// ---- Deleted ports ----------------------------------------------------------------------------------

// The objects are told of a deleted port through the patchers shown in windows.
struct Deleted : Ports {
  static void SetUpTestSuite() {
    Ports::SetUpTestSuite();
    internals_init();
    jpatcherlib_init();
  }
  void TearDown() override {
    Ports::TearDown();
    if (patcher_) object_free(patcher_);
  }
  // The object of a new box in the window's patcher, with recorders on its outlets.
  t_object *boxed(const char *text) {
    if (!patcher_) {
      t_dictionary *d = dictionary_new();
      t_atom a;
      atom_setobj(&a, d);
      patcher_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
      object_free(d);
      windows_.show(patcher_, gensym("ports.yolpat"));
    }
    t_object *box =
        newobject_sprintf(patcher_, "@yolclass newobj @patching_rect 10 10 60 22 @text \"%s\"", text);
    t_object *x = box ? jbox_get_object(box) : nullptr;
    if (x)
      for (t_atom_long i = 0; i < outlet_count(x); ++i) listen(rec_, x, i, static_cast<int>(i));
    return x;
  }
  yoltest::FakeWindows windows_;
  t_object *patcher_ = nullptr;
};

TEST_F(Deleted, AnObjectMovesToThePortWithItsLetterElseToTheFirst) {
  send("createinport third loopback");
  send("createoutport third loopback");
  send("createoutport extra loopback");  // no letter
  send("autosetup");                     // a b c for both directions; "extra" d
  t_object *note = boxed("notein b");    // letter 2
  t_object *clock = boxed("rtin c");     // letter 3
  t_object *out = boxed("noteout b");
  t_object *raw = boxed("midiout extra");
  ASSERT_TRUE(note && clock && out && raw);
  send("portabbrev out extra 0");
  in(raw, 0, "port", {S("extra")});  // its letter is now none
  // Another port takes the letter b.
  send("portabbrev innum third 2");
  send("portabbrev out third 2");

  send("deleteinport second");
  EXPECT_TRUE(hears("third"));
  send("deleteinport third");  // no port has the letter b or c any more: the first port
  arrive("loopback", {0xF8});
  EXPECT_EQ(take(), (Strings{"0:248"}));
  EXPECT_TRUE(hears("loopback"));

  send("deleteoutport second");
  EXPECT_EQ(sends_to(out), "third");
  send("deleteoutport extra");
  in(raw, 0, "int", {L(5)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 5"});
}

// ---- Before the MIDI system -------------------------------------------------------------------------

struct Early : MidiObjects {
  Early() { start_system_ = false; }
};

TEST_F(Early, ObjectsMadeBeforeTheSystemFindTheirPortsOnceItIsUp) {
  t_object *note = make("notein 3");
  t_object *raw = make("midiin");
  t_object *out = make("noteout 2");
  t_object *bytes = make("midiout");
  start();
  arrive("loopback", {0x92, 60, 100});
  EXPECT_EQ(take(), (Strings{"0:146", "0:60", "0:100", "1:100", "0:60"}));
  in(out, 0, "int", {L(61)});
  in(bytes, 0, "int", {L(7)});
  EXPECT_EQ(take_sent(), (Strings{"loopback: 145 61 0", "loopback: 7"}));
  (void)note;
  (void)raw;
}

}  // namespace
