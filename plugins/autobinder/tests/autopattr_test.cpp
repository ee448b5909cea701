// The autopattr object with the parameter storage and value boxes ("knob", "pattr" doubles): which
// boxes become clients (all named ones, the include and exclude cords, a second autopattr,
// "autoname", "greedy"), the clients' values through messages, and saving and restoring them with
// the patcher's dictionary.
#include "storage_fixture.h"

#include "yol/jpatcher_edit.h"

namespace pvtest {
namespace {

class Autopattr : public StorageFixture {
 protected:
  // A cord made or removed by scripting, as a patch edits itself, between two boxes of one
  // subpatcher (named by their paths).
  static void cord(t_object *p, const char *msg, const char *from, t_atom_long outlet, const char *to,
                   t_atom_long inlet) {
    auto local = [](const char *path) {
      return gensym(std::string(path).substr(std::string(path).rfind(':') + 1).c_str());
    };
    t_atom av[5];
    atom_setsym(av, gensym(msg));
    atom_setsym(av + 1, local(from));
    atom_setlong(av + 2, outlet);
    atom_setsym(av + 3, local(to));
    atom_setlong(av + 4, inlet);
    typedmess(jbox_get_patcher(box(p, from)), gensym("script"), 5, av);
    run();
  }
  // The lines posted that hold the text.
  Lines posted(const std::string &text) const {
    Lines v;
    for (const std::string &l : all())
      if (l.find(text) != std::string::npos) v.push_back(l);
    return v;
  }
  static int cords_from(t_object *p, const char *from, t_atom_long outlet) {
    t_object *b = box(p, from);
    int n = 0;
    for (t_object *l = jpatcher_get_firstline(jbox_get_patcher(b)); l; l = jpatchline_get_nextline(l))
      n += jpatchline_get_box1(l) == b && jpatchline_get_outletnum(l) == outlet;
    return n;
  }
  Lines attributes(t_object *p, const char *ap = "voice::ap") {
    console.clear();
    send(obj(p, ap), "getattributes");
    return out("ap");
  }
};

// Alone in a patcher it takes every named value box but parameter objects; a storage above names
// them from the subpatcher, and the autopattr's own item carries its name. An unnamed box joins once
// "autoname" names it.
TEST_F(Autopattr, TakesTheNamedValueBoxes) {
  t_object *p = loaded("voice.yolpat");
  EXPECT_EQ(attributes(p), (Lines{"attributes a b level"}));
  t_pattrstorage *x = storage(p, "pv");
  EXPECT_EQ(clientlist(x, "pv"),
            (Lines{"clientlist voice::solo", "clientlist voice::a", "clientlist voice::b",
                   "clientlist voice::level", "clientlist done"}));
  ASSERT_NE(item(x, "voice::ap"), nullptr);
  EXPECT_EQ(item(x, "voice::ap")->isautopattr, 1);

  send(obj(p, "voice::ap"), "autoname 1");
  run();
  EXPECT_EQ(attributes(p), (Lines{"attributes a b knob level"}));
  EXPECT_NE(box(p, "voice::knob"), nullptr);
}

// Include cords choose the clients; removing the last brings back every named box. A cord into a
// second inlet is refused and removed. An exclude cord drops its box and tells the storages.
TEST_F(Autopattr, CordsIncludeAndExclude) {
  t_object *p = loaded("voice.yolpat");
  cord(p, "connect", "voice::ap", 0, "voice::a", 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes a"}));
  cord(p, "disconnect", "voice::ap", 0, "voice::a", 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes a b level"}));

  console.clear();
  cord(p, "connect", "voice::ap", 0, "voice::sum", 1);
  EXPECT_EQ(posted("left inlet"), (Lines{"autopattr: can only connect to a left inlet"}));
  EXPECT_EQ(cords_from(p, "voice::ap", 0), 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes a b level"}));

  cord(p, "connect", "voice::ap", 1, "voice::b", 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes a level"}));
  EXPECT_EQ(clientlist(storage(p, "pv"), "pv"), (Lines{"clientlist voice::solo", "clientlist voice::a",
                                                       "clientlist voice::level", "clientlist done"}));

  // A pattr is never a value client, named or connected.
  cord(p, "disconnect", "voice::ap", 1, "voice::b", 0);
  cord(p, "connect", "voice::ap", 0, "voice::solo", 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes"}));
}

// With "greedy" the visible attributes of an included box are clients too, named box::attribute.
TEST_F(Autopattr, GreedyExposesAttributes) {
  t_object *p = loaded("voice.yolpat");
  send(obj(p, "voice::ap"), "greedy 1");
  cord(p, "connect", "voice::ap", 0, "voice::level", 0);
  EXPECT_EQ(attributes(p), (Lines{"attributes level level::size"}));
  send(obj(p, "voice::ap"), "level::size 4");
  EXPECT_EQ(object_attr_getlong(obj(p, "voice::level"), gensym("size")), 4);
}

// Of two autopattr objects the first to load takes every named box, the second none.
TEST_F(Autopattr, TheFirstOfTwoTakesTheBoxes) {
  t_object *p = loaded("two.yolpat");
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(
      static_cast<t_hashtab *>(object_method(obj(p, "first"), gensym("getattachtab"), nullptr, nullptr)), &n,
      &keys);
  EXPECT_EQ(n, 2);
  if (keys) sysmem_freeptr(keys);
  hashtab_getkeys(
      static_cast<t_hashtab *>(object_method(obj(p, "second"), gensym("getattachtab"), nullptr, nullptr)), &n,
      &keys);
  EXPECT_EQ(n, 0);
  if (keys) sysmem_freeptr(keys);
}

// A client's name sets it, "get" and its name answers from the dump outlet, anything else passes
// out; "getstate" answers every client in name order.
TEST_F(Autopattr, ValuesThroughMessages) {
  t_object *p = loaded("voice.yolpat");
  t_object *ap = obj(p, "voice::ap");
  console.clear();
  send(ap, "a 5");
  EXPECT_EQ(value(obj(p, "voice::a")), "5");
  send(ap, "geta");
  send(ap, "getsolo");
  send(ap, "nothing 1 2");
  send(ap, "int 3");
  EXPECT_EQ(out("ap"), (Lines{"a 5"}));
  EXPECT_EQ(out("pass"), (Lines{"getsolo", "nothing 1 2", "3"}));
  console.clear();
  send(ap, "list 1.5 x");
  send(ap, "b 7");
  send(ap, "getstate");
  EXPECT_EQ(out("ap"), (Lines{"a 5", "b 7", "level 0"}));
}

// The values saved with the box come back when the patcher is made again ("restore" once); with
// "autorestore" 0 the boxes keep their own.
TEST_F(Autopattr, SavedValuesComeBack) {
  for (const char *file : {"voice.yolpat", "norestore.yolpat"}) {
    SCOPED_TRACE(file);
    t_object *p = loaded(file);
    send(obj(p, "voice::ap"), "a 5");
    send(obj(p, "voice::ap"), "b 1 2");
    t_object *copy = remade(p);
    ASSERT_NE(copy, nullptr);
    const bool restores = std::string(file) == "voice.yolpat";
    EXPECT_EQ(value(obj(copy, "voice::a")), restores ? "5" : "0");
    EXPECT_EQ(value(obj(copy, "voice::b")), restores ? "1 2" : "0");
    EXPECT_EQ(out("ap"), (Lines{"restore"}));
  }
}

// A saved piece that reaches past its announced count is refused.
TEST_F(Autopattr, APieceBeyondItsCountIsRefused) {
  t_object *p = loaded("voice.yolpat");
  console.clear();
  send(obj(p, "voice::ap"), "prestore a 2 0 4 5");
  EXPECT_TRUE(posted("prestore").empty());
  send(obj(p, "voice::ap"), "prestore a 2 1 4 5");
  send(obj(p, "voice::ap"), "prestore b 2 -1 4");
  EXPECT_EQ(posted("beyond").size(), 2u) << ::testing::PrintToString(all());
}

}  // namespace
}  // namespace pvtest
