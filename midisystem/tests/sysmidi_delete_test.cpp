// Deleting ports: the objects of every patcher that answer "inportdeleted" or "outportdeleted" are
// told once the port is out of its list and before its record is freed; the other ports' positions
// follow; packets still queued for the port never reach its record.
#include <algorithm>

#include "fake_windows.h"
#include "sysmidi_fixture.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"

namespace {

using miditest::MidiSystem;

// ---- Objects that want to know ------------------------------------------------------------------

std::vector<std::string> g_told;

// What was told, in no particular order of the objects.
std::vector<std::string> told() {
  std::vector<std::string> v = g_told;
  std::sort(v.begin(), v.end());
  return v;
}

struct Told {
  t_object ob;
  t_symbol *tag;
};

void *told_new(t_symbol *, t_atom_long argc, t_atom *argv);
t_class *s_told = nullptr;

void told_port(Told *x, t_midiportinfo *p, const char *what) {
  // The record is still whole, and no longer in its list.
  g_told.push_back(std::string(x->tag->s_name) + " " + what + " " + p->p_name->s_name + " at " +
                   std::to_string(sysmidi_porttoindex(p, what[0] == 'i')));
}
void told_in(Told *x, t_midiportinfo *p) { told_port(x, p, "inportdeleted"); }
void told_out(Told *x, t_midiportinfo *p) { told_port(x, p, "outportdeleted"); }

void *made(t_class *c, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Told *>(object_alloc(c));
  if (x) x->tag = argc > 0 ? atom_getsym(argv) : gensym("");
  return x;
}
void *told_new(t_symbol *, t_atom_long argc, t_atom *argv) { return made(s_told, argc, argv); }
t_class *s_deaf = nullptr;
void *deaf_new(t_symbol *, t_atom_long argc, t_atom *argv) { return made(s_deaf, argc, argv); }

void register_classes() {
  if (s_told) return;
  s_told = class_new("porttold", yol_method(told_new), nullptr, sizeof(Told), nullptr, A_GIMME, 0);
  class_addmethod(s_told, yol_method(told_in), "inportdeleted", A_CANT, 0);
  class_addmethod(s_told, yol_method(told_out), "outportdeleted", A_CANT, 0);
  class_register(CLASS_BOX, s_told);
  s_deaf = class_new("portdeaf", yol_method(deaf_new), nullptr, sizeof(Told), nullptr, A_GIMME, 0);
  class_register(CLASS_BOX, s_deaf);
}

struct Deleting : MidiSystem {
  static void SetUpTestSuite() {
    MidiSystem::SetUpTestSuite();
    internals_init();
    jpatcherlib_init();
    register_classes();
  }
  void SetUp() override {
    MidiSystem::SetUp();
    drivers({"tdrv", "tdrv2"});
    start();
    g_told.clear();
  }
  void TearDown() override {
    for (t_object *p : patchers_) {
      windows_.close(p);
      object_free(p);
    }
    patchers_.clear();
    MidiSystem::TearDown();
  }
  // A window on a new patcher holding an object box for each text.
  void window(std::vector<std::string> boxes) {
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(d);
    ASSERT_NE(p, nullptr);
    for (const std::string &text : boxes)
      ASSERT_NE(newobject_sprintf(p, "@yolclass newobj @patching_rect 10 10 60 22 @text \"%s\"", text.c_str()),
                nullptr);
    windows_.show(p, gensym("deleting.yolpat"));
    patchers_.push_back(p);
  }
  yoltest::FakeWindows windows_;
  std::vector<t_object *> patchers_;
};

TEST_F(Deleting, ObjectsOfEveryPatcherAreToldBetweenRemovalAndFreeing) {
  window({"porttold x", "portdeaf quiet", "porttold y"});
  window({"porttold z"});
  t_midiportinfo *in1 = in("in1"), *in2 = in("in2"), *second = in("second");
  const t_uint8 note[] = {0x90, 60, 100};
  sysmidi_enqbigpacket(in2, note, 0, 3, 1);
  sysmidi_enqbigpacket(in1, note, 0, 3, 1);
  sysmidi_enqbigpacket(second, note, 0, 3, 1);

  send("deleteinport in1");
  EXPECT_EQ(told(), (std::vector<std::string>{"x inportdeleted in1 at -1", "y inportdeleted in1 at -1",
                                              "z inportdeleted in1 at -1"}));
  EXPECT_EQ(sysmidi_porttoindex(in2, 1), 0);
  EXPECT_EQ(sysmidi_porttoindex(second, 1), 1);
  // The deleted port's packet comes out without its port; the others keep theirs.
  std::vector<t_midiportinfo *> ports;
  t_midiportinfo *p;
  const t_uint8 *bytes;
  double t;
  t_atom_long n;
  while (sysmidi_rcvpacket(&p, &bytes, &t, &n) == 0) ports.push_back(p);
  EXPECT_EQ(ports, (std::vector<t_midiportinfo *>{in2, nullptr, second}));

  g_told.clear();
  send("createoutport spare tdrv");
  send("deleteoutport spare");
  EXPECT_EQ(told(), (std::vector<std::string>{"x outportdeleted spare at -1", "y outportdeleted spare at -1",
                                              "z outportdeleted spare at -1"}));
  EXPECT_EQ(names(0), (std::vector<std::string>{"out1", "second"}));
}

TEST_F(Deleting, EveryMarkedPortOfTheDirectionGoes) {
  window({"porttold w"});
  in("in1")->p_deletemark = 1;
  in("second")->p_deletemark = 1;
  out("out1")->p_deletemark = 1;  // another direction: stays
  sysmidi_deletemarked(1);
  EXPECT_EQ(told(), (std::vector<std::string>{"w inportdeleted in1 at -1", "w inportdeleted second at -1"}));
  EXPECT_EQ(names(1), std::vector<std::string>{"in2"});
  EXPECT_EQ(names(0), (std::vector<std::string>{"out1", "second"}));
}

}  // namespace
