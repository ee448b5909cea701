// Ports of the MIDI system: ids, abbreviations and offsets, look-ups and port arguments, the
// messages of "sysmidi" with their errors, the listing, deleting ports, and the output path.
#include "sysmidi_fixture.h"

namespace {

using miditest::log;
using miditest::MidiSystem;
using miditest::Sent;
using miditest::sent;

// Every test here begins with input ports in1, in2, second and output ports out1, second, and with
// a log that no longer holds the start-up lines.
struct Ports : MidiSystem {
  void SetUp() override {
    MidiSystem::SetUp();
    drivers({"tdrv", "tdrv2"});
    start();
    log().clear();
  }
  // A port of no driver, made for the look-ups.
  static t_midiportinfo *bare(const char *name, t_atom_long input = 1) {
    // The null owner means no driver stands behind the port, and the zero flags leave it neither
    // enabled nor saved.
    return sysmidi_createport(sysmidi_uniqueid(), 0, gensym(name), nullptr, input, 0);
  }
};

TEST_F(Ports, IdsAbbreviationsOffsetsAndLookups) {
  // Ids count from 0 in the order the drivers made their ports: in1 0, in2 1, out1 2, second 3, 4.
  t_midiportinfo *in1 = in("in1"), *in2 = in("in2"), *second = in("second"), *out1 = out("out1");
  // Stops the test here if a look-up failed, since the lines below read through these pointers.
  ASSERT_TRUE(in1 && in2 && second && out1);
  EXPECT_EQ(in1->p_id, 0);
  EXPECT_EQ(second->p_id, 3);
  // The five ports took ids 0 to 4 across both drivers and both directions.
  EXPECT_EQ(sysmidi_uniqueid(), 5);
  // As made: enabled and saved, no abbreviation or offset, the decoder's state reset.
  EXPECT_EQ(in1->p_enable, 1);
  EXPECT_EQ(in1->p_saved, 1);
  EXPECT_EQ(in1->p_byrequest, 0);
  EXPECT_EQ(in1->p_abbrev, 0);
  EXPECT_EQ(in1->p_status, -1);

  // Numbers each direction by itself in list order: the port at index i gets abbreviation i + 1
  // and offset 16 * i. So out1 has abbreviation 1 just like in1.
  send("autosetup");
  EXPECT_EQ((std::vector<int>{in1->p_offset, in2->p_offset, second->p_offset}), (std::vector<int>{0, 16, 32}));
  EXPECT_EQ((std::vector<int>{in1->p_abbrev, in2->p_abbrev, second->p_abbrev}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(out1->p_abbrev, 1);
  EXPECT_EQ(out("second")->p_offset, 16);

  EXPECT_EQ(sysmidi_idtoport(1, 1), in2);
  EXPECT_EQ(sysmidi_idtoport(2, 1), nullptr);  // an output port's id
  // Matches the reference that make_ports stored, 1002 for in2.
  EXPECT_EQ(sysmidi_data1toport(in2->p_refs[0], 1), in2);
  EXPECT_EQ(sysmidi_offsettoport(32, 1), second);
  EXPECT_EQ(sysmidi_abbrevtoport(2, 1), in2);
  EXPECT_EQ(sysmidi_abbrevtoid(3, 1), 3);
  // A miss answers 0, which is also in1's id, so the result alone doesn't tell whether the port
  // was found. The offset of an unknown id is 0 in the same way.
  EXPECT_EQ(sysmidi_abbrevtoid(9, 1), 0);
  EXPECT_EQ(sysmidi_idtooffset(1, 1), 16);
  EXPECT_EQ(sysmidi_idtooffset(99, 1), 0);
  EXPECT_EQ(sysmidi_indextoport(2, 1), second);
  EXPECT_EQ(sysmidi_indextoport(3, 1), nullptr);
  EXPECT_EQ(sysmidi_indextoport(-1, 1), nullptr);
  EXPECT_EQ(sysmidi_indextoname(1, 0), gensym("second"));
  EXPECT_EQ(sysmidi_indextoname(5, 0), nullptr);
  EXPECT_EQ(sysmidi_porttoindex(second, 1), 2);
  // The port exists, but not among the outputs, and index 0 would be a real one, so the answer is
  // -1.
  EXPECT_EQ(sysmidi_porttoindex(second, 0), -1);
  EXPECT_EQ(sysmidi_numinports(), 3);
  EXPECT_EQ(sysmidi_numoutports(), 2);

  // A 27th input port gets abbreviation 27, which has no letter.
  for (int i = 3; i < 27; ++i) bare(("p" + std::to_string(i)).c_str());
  // The 24 ports p3 to p26 join the three inputs, so the last has index 26, abbreviation 27 and
  // offset 26 * 16 = 416.
  send("autosetup");
  t_midiportinfo *last = sysmidi_indextoport(26, 1);
  EXPECT_EQ(last->p_abbrev, 27);
  EXPECT_EQ(last->p_offset, 416);
}

TEST_F(Ports, PortArguments) {
  // "a": the port whose abbreviation is 1, though its id is 0; a port named "b" wins over the port
  // whose abbreviation is b; neither: not found, the first port's id.
  send("portabbrev innum in1 1");
  send("portabbrev innum second 2");
  t_midiportinfo *b = bare("b");
  // The id alone doesn't show a hit: among the outputs "out1" and the unknown "in1" both give 2,
  // and just found differs. "`" comes right before "a", so counting letters would make it 0, the
  // value of ports without an abbreviation; it must not match them.
  struct Case {
    const char *arg;
    t_atom_long input;
    t_atom_long id;
    t_int16 abbrev, found;
  } cases[] = {
      {"a", 1, 0, 1, 1},         {"b", 1, b->p_id, 0, 1},   {"second", 1, 3, 2, 1}, {"c", 1, 0, 0, 0},
      {"nosuch", 1, 0, 0, 0},    {"`", 1, 0, 0, 0},         {"out1", 0, 2, 0, 1},   {"in1", 0, 2, 0, 0},
  };
  for (const Case &c : cases) {
    // Neither value is an expected one, so the checks fail if sysmidi_parseport leaves one
    // unwritten.
    t_int16 abbrev = -1, found = -1;
    EXPECT_EQ(sysmidi_parseport(gensym(c.arg), c.input, &abbrev, &found), c.id) << c.arg;
    EXPECT_EQ(abbrev, c.abbrev) << c.arg;
    EXPECT_EQ(found, c.found) << c.arg;
  }
}

TEST_F(Ports, SettingsChangeOnlyTheirPort) {
  // The short messages take the port's index within its direction, not its id: "outnum 0" is out1,
  // whose id is 2. Those that begin with "port" take its name.
  send("abbrev innum 1 3");
  send("offset outnum 0 16");
  send("portoffset innum second 48");
  send("portabbrev outnum second 5");
  EXPECT_EQ(in("in2")->p_abbrev, 3);
  EXPECT_EQ(out("out1")->p_offset, 16);
  EXPECT_EQ(in("second")->p_offset, 48);
  EXPECT_EQ(out("second")->p_abbrev, 5);
  EXPECT_EQ(in("second")->p_abbrev, 0);
  // Enabling tells the port's driver the previous value.
  send("portenable out1 0 1");
  // Without a third argument the name is looked up among the inputs; the 1 above chose the
  // outputs. The last message stores 7 as given, so the value isn't reduced to 0 or 1.
  send("portenable in1 0");
  send("enable 2 0");
  send("outenable 1 7");
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv portenable out1 1->0", "tdrv portenable in1 1->0",
                                             "tdrv2 portenable second 1->0", "tdrv2 portenable second 1->7"}));
  // No such port: nothing at all.
  log().clear();
  yoltest::ConsoleCapture cap;
  // Covers indexes past the end, a negative one, and names that don't exist in that direction.
  // Index 3 is one past the three inputs, index 2 one past the two outputs.
  for (const char *m : {"abbrev innum 9 3", "offset outnum -1 3", "portabbrev innum nosuch 3",
                        "portoffset outnum in1 3", "portenable nosuch 1", "enable 3 1", "outenable 2 1"})
    send(m);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(cap.count(), 0u) << cap.last();
  // Of these two, "revert" posts a line and "driverselect" posts nothing.
  send("revert");
  send("driverselect");
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"sysmidi: revert"});
}

// The port is found by name and by index 0, yet stays as it was because it has no owner to act for
// it.
TEST_F(MidiSystem, SettingsNeedADriver) {
  yoltest::ConsoleCapture cap;
  start();  // no drivers
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 0, gensym("lonely"), nullptr, 1, 0);
  // Made with no flags, the port starts disabled; switched on here, it would show if an enable
  // message took effect.
  p->p_enable = 1;
  for (const char *m : {"portabbrev innum lonely 3", "abbrev innum 0 3", "portoffset innum lonely 16",
                        "portenable lonely 0", "enable 0 0"})
    send(m);
  EXPECT_EQ(p->p_abbrev, 0);
  EXPECT_EQ(p->p_offset, 0);
  EXPECT_EQ(p->p_enable, 1);
}

// The cases share one system and run in order, so later ones see the ports made earlier. A request
// without a driver's name goes to "alsa", which isn't loaded here, and "TDRV" finds "tdrv" despite
// its case.
TEST_F(Ports, RequestsToCreateAndDeletePorts) {
  struct Case {
    const char *message;
    const char *error;  // "" when none
  } cases[] = {
      {"createinport", "sysmidi: createinport: missing arguments"},
      {"createinport 5", "sysmidi: createinport: bad arguments"},
      {"createinport in1", "sysmidi: createinport: port in1 already exists"},
      {"createoutport fresh nosuch", "sysmidi: createoutport: no driver nosuch"},
      {"createinport fresh", "sysmidi: createinport: no driver alsa"},
      {"createinport fresh tdrv2", "sysmidi: createinport: tdrv2 does not support dynamic port creation"},
      {"createinport fresh TDRV", ""},
      {"createoutport in1 tdrv", ""},  // another direction's name
      {"deleteoutport", "sysmidi: deleteoutport: missing arguments"},
      {"deleteinport 1.5", "sysmidi: deleteinport: bad arguments"},
      {"deleteinport nosuch", "sysmidi: deleteinport: no port nosuch"},
      {"deleteinport second", "sysmidi: deleteinport: driver doesn't delete ports"},
      {"deleteoutport out1", "sysmidi: deleteoutport: port out1 cannot be deleted"},
      {"deleteinport in1", ""},
  };
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    send(c.message);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{})
        << c.message;
  }
  // Requests the system turns down itself never reach a driver. The refusal for out1 is the
  // driver's own, so it is logged.
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv createinport fresh TDRV", "tdrv createoutport in1 tdrv",
                                             "tdrv delete out1 0", "tdrv delete in1 1"}));
  // The new input stands last, and deleting the input in1 left the output of that name alone.
  EXPECT_EQ(names(1), (std::vector<std::string>{"in2", "second", "fresh"}));
  EXPECT_EQ(names(0), (std::vector<std::string>{"out1", "second", "in1"}));
  EXPECT_EQ(in("fresh")->p_byrequest, 1);
}

TEST_F(Ports, ForwardingToDriversAndPortInformation) {
  yoltest::ConsoleCapture cap;
  send("driver");  // nothing
  send("driver 5");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"sysmidi_driver: bad message"});
  EXPECT_TRUE(log().empty());
  // The first forwarded message opens the drivers' ports, the second doesn't open them again. Just
  // "tdrv" has "hello", so "tdrv2" logs nothing.
  send("driver hello 1 two");
  send("driver hello 3");
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv openports", "tdrv hello 1 two", "tdrv hello 3"}));
  send("systemsetup");
  EXPECT_EQ(log().back(), "tdrv setupdialog");

  // "infolist" with the port's seven facts to the object bound to the receiver.
  static std::string got;
  got.clear();
  // Static so that the class is registered once even if the test is repeated. The unary plus turns
  // the lambdas into plain function pointers, which is also why the text they write to is static.
  static t_class *rc = [] {
    t_class *c = class_new("miditest_receiver", yol_method(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(t_object), nullptr, 0);
    class_addmethod(c, yol_method(+[](t_object *, t_symbol *s, t_atom_long argc, t_atom *argv) {
                      got = s->s_name + miditest::atoms_text(argc, argv);
                    }),
                    "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, c);
    return c;
  }();
  auto *r = static_cast<t_object *>(object_alloc(rc));
  gensym("miditest_r")->s_thing = r;
  send("portabbrev innum in2 2");
  send("portoffset innum in2 16");
  send("inportinfo in2 miditest_r");
  // After the port's and the driver's name come id 1, abbreviation 2 and offset 16, the last two
  // as set just above.
  EXPECT_EQ(got, "infolist in2 tdrv 1 2 16 1 0");
  send("outportinfo second miditest_r");
  EXPECT_EQ(got, "infolist second tdrv2 4 0 0 1 0");
  // Unbound before the object is freed, or the symbol would keep a pointer to freed memory.
  gensym("miditest_r")->s_thing = nullptr;
  object_free(r);
  cap.clear();
  send("inportinfo out1 miditest_r");
  send("outportinfo in1 miditest_r");
  send("inportinfo in1 unbound_receiver");  // found, no receiver: nothing
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"sysmidi: inportinfo: no port out1", "sysmidi: outportinfo: no port in1"}));

  // The lists themselves, for direct callers.
  t_sysmidi *x = sysmidi_getinstance();
  // The answers are the system's own lists, not copies, so a caller must not free them.
  EXPECT_EQ(object_method(x, gensym("getinports")), x->s_inports);
  EXPECT_EQ(object_method(x, gensym("getoutports")), x->s_outports);
}

TEST_F(Ports, TheListingAlsoThroughTheApplication) {
  send("autosetup");
  send("portabbrev innum second 0");
  yoltest::ConsoleCapture cap;
  typedmess(gensym("yol")->s_thing, gensym("midilist"), 0, nullptr);
  // Rows count from 1 in each direction. In "b 101 1 16", b is abbreviation 2, 101 the number
  // make_ports gave, 1 the id and 16 the offset; "-" stands for abbreviation 0. "second" shows 100
  // again because each driver counts afresh.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"input ports", " 1 -- in1 (tdrv) a 100 0 0",
                                                   " 2 -- in2 (tdrv) b 101 1 16", " 3 -- second (tdrv2) - 100 3 32",
                                                   "output ports", " 1 -- out1 (tdrv) a 102 2 0",
                                                   " 2 -- second (tdrv2) b 101 4 16"}));
  // "midi" hands the rest to the system, "midisetup" reaches it too.
  t_atom av[2];
  atom_setsym(av, gensym("portoffset"));
  atom_setsym(av + 1, gensym("innum"));
  t_atom more[4];
  atom_setsym(more, gensym("portoffset"));
  atom_setsym(more + 1, gensym("innum"));
  atom_setsym(more + 2, gensym("in1"));
  atom_setlong(more + 3, 64);
  // The first of the four atoms is the system's message, the rest are its arguments.
  typedmess(gensym("yol")->s_thing, gensym("midi"), 4, more);
  EXPECT_EQ(in("in1")->p_offset, 64);
  cap.clear();
  typedmess(gensym("yol")->s_thing, gensym("midisetup"), 0, nullptr);
  EXPECT_EQ(cap.count(), 0u) << cap.last();
}

TEST_F(Ports, OutputGoesToThePortsDriverOnTheSendersThread) {
  t_midiportinfo *o = out("out1");
  EXPECT_EQ(sysmidi_sendbytes(o, 3, 0x90, 60, 100), 1);
  std::thread other([o] { sysmidi_sendbytes(o, 1, 0xF8, 0, 0); });
  // The id has to be read before join, after which the thread object no longer has one.
  const std::thread::id other_id = other.get_id();
  other.join();
  // A port without a driver and a null port both answer 0, and neither adds to sent(), as the
  // comparison below shows.
  t_midiportinfo *orphan = bare("orphan", 0);
  EXPECT_EQ(sysmidi_sendbytes(orphan, 3, 0x90, 60, 100), 0);
  EXPECT_EQ(sysmidi_sendbytes(nullptr, 3, 0x90, 60, 100), 0);
  EXPECT_EQ(sent(), (std::vector<Sent>{{"out1", 3, 0x90, 60, 100, std::this_thread::get_id()},
                                       {"out1", 1, 0xF8, 0, 0, other_id}}));
}

}  // namespace
