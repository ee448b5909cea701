// The parameter system through its test class "param_tester": unique long names per top patcher,
// placeholders and their takeover, values, linear values and steps, order, the parameter messages
// and errors, the saved form, and the hub's notifications and end.
#include <algorithm>
#include <string>
#include <vector>

#include "file/file_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_parameter.h"
#include "yol/ext_register.h"
#include "yol/jpatcher_api.h"

namespace paramtest {
namespace {

using V = std::vector<std::string>;

// A listener of a hub: logs "param_add <name>", "param_modify <name> <attribute>", "param_remove".
std::vector<std::string> g_heard;
struct Listener {
  t_object ob;
};
t_yol_err listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *data) {
  std::string line = msg->s_name;
  if (msg == gensym("param_add"))
    line += std::string(" ") + static_cast<t_param_object *>(data)->p_longname->s_name;
  if (msg == gensym("param_modify")) {
    auto *m = static_cast<t_param_modify *>(data);
    line += std::string(" ") + m->m_record->p_longname->s_name + " " + m->m_attrname->s_name;
  }
  g_heard.push_back(line);
  return 0;
}
t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("paramtest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, yol_method(listener_notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// A class without an extension table, which cannot have a record.
struct Bare {
  t_object ob;
};

class Param : public filetest::FileFixture {
 protected:
  void SetUp() override { g_heard.clear(); }
  void TearDown() override {
    filetest::FileFixture::TearDown();
    yol_tick();
  }

  // A patcher of param_tester boxes with the ids given.
  t_object *testers(const std::vector<const char *> &ids) {
    std::string text = R"({"boxes": [)";
    for (size_t i = 0; i < ids.size(); ++i)
      text += std::string(i ? ", " : "") +
              R"({"box": {"yolclass": "newobj", "text": "param_tester", "id": ")" + ids[i] +
              R"(", "patching_rect": [10, )" + std::to_string(30 * i) + ", 80, 20]}}";
    return from_json(text + "]}");
  }
  static t_object *obj(t_object *p, const char *id) {
    return jbox_get_object(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym(id)));
  }
  static t_param_object *rec(t_object *o) { return object_parameter_getrecord(o); }
  // A param_tester box made in the patcher after it was built; the box.
  static t_object *add_tester(t_object *p, const char *id) {
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
    dictionary_appendstring(inner, gensym("text"), "param_tester");
    dictionary_appendsym(inner, gensym("id"), gensym(id));
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
    t_atom a, rv;
    atom_setobj(&a, outer);
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    object_free(outer);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  static void send(t_object *o, const char *sel, std::vector<t_atom> args = {}) {
    typedmess(o, gensym(sel), static_cast<t_atom_long>(args.size()), args.empty() ? nullptr : args.data());
  }
  // Parameter mode on with a long name of its own (the names not linked to the box's).
  static void enable(t_object *o, const char *longname) {
    object_attr_setlong(o, gensym("parameter_enable"), 1);
    send(o, "parameter_linknames", {yoltest::L(0)});
    send(o, "parameter_longname", {yoltest::S(longname)});
  }
  static std::string name(t_object *o) { return rec(o)->p_longname->s_name; }
  static double value(t_object *o) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(o, &ac, &av);
    double v = ac > 0 ? atom_getfloat(av) : -1;
    if (av) sysmem_freeptr(av);
    return v;
  }
  static t_hashtab *table(t_object *p) { return param_gettable(p); }
  Listener *listen(t_object *p) {
    auto *l = static_cast<Listener *>(object_alloc(listener_class()));
    object_attach_byptr(l, param_hub_get(p));
    listeners_.push_back(l);
    return l;
  }
  std::vector<Listener *> listeners_;

 public:
  ~Param() override {
    for (Listener *l : listeners_) object_free(l);
  }
};

// Long names are unique per top patcher: "gain", "gain[1]"; a taken "gain[1]" becomes "gain[2]";
// the same names in another top patcher do not clash; a burst of changes registers once.
TEST_F(Param, UniqueLongNames) {
  t_object *p = testers({"obj-1", "obj-2", "obj-3", "obj-4"});
  for (const char *id : {"obj-1", "obj-2"}) enable(obj(p, id), "gain");
  yol_tick();
  enable(obj(p, "obj-3"), "gain[1]");
  yol_tick();
  enable(obj(p, "obj-4"), "gain");
  yol_tick();
  EXPECT_EQ((V{name(obj(p, "obj-1")), name(obj(p, "obj-2")), name(obj(p, "obj-3")), name(obj(p, "obj-4"))}),
            (V{"gain", "gain[1]", "gain[2]", "gain[3]"}));
  EXPECT_EQ(hashtab_getsize(table(p)), 4);

  t_object *q = testers({"obj-1", "obj-2"});
  enable(obj(q, "obj-1"), "gain");
  yol_tick();
  EXPECT_EQ(name(obj(q, "obj-1")), "gain");
  EXPECT_NE(table(q), table(p));
  // A burst: three long names before the queue runs register once, under the last.
  t_object *b = obj(q, "obj-2");
  object_attr_setlong(b, gensym("parameter_enable"), 1);
  send(b, "parameter_linknames", {yoltest::L(0)});
  for (const char *n : {"level", "pan", "mix"}) send(b, "parameter_longname", {yoltest::S(n)});
  yol_tick();
  EXPECT_EQ(name(b), "mix");
  EXPECT_EQ(hashtab_getsize(table(q)), 2);
}

// With the names linked (the default) the box's scripting name is the long name; an unnamed box is
// given one for its class.
TEST_F(Param, LinkedNames) {
  t_object *p = testers({"obj-1", "obj-2"});
  t_object *a = obj(p, "obj-1");
  object_attr_setlong(a, gensym("parameter_enable"), 1);
  send(a, "parameter_longname", {yoltest::S("volume")});
  yol_tick();
  EXPECT_EQ(name(a), "param_tester");
  t_object *b = obj(p, "obj-2");
  jbox_set_varname(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2")),
                   gensym("cutoff"));
  object_attr_setlong(b, gensym("parameter_enable"), 1);
  yol_tick();
  EXPECT_EQ(name(b), "cutoff");
  send(b, "parameter_name", {yoltest::S("resonance")});
  yol_tick();
  EXPECT_EQ(name(b), "resonance");
}

// A freed object leaves its record as a placeholder; a new object of the same long name takes its
// settings over (range, type, order, units) and the placeholder goes.
TEST_F(Param, PlaceholdersAreTakenOver) {
  t_object *p = testers({"obj-1", "obj-2"});
  enable(obj(p, "obj-2"), "other");
  yol_tick();
  t_object *a = obj(p, "obj-1");
  enable(a, "gain");
  for (auto [sel, v] :
       {std::pair{"parameter_mmin", 2}, std::pair{"parameter_mmax", 10}, std::pair{"parameter_type", 1}})
    send(a, sel, {yoltest::L(v)});
  send(a, "parameter_units", {yoltest::S("dB")});
  yol_tick();
  const t_atom_long order = rec(a)->p_order;
  EXPECT_EQ(order, 1);
  jpatcher_deleteobj(p, jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-1")));
  t_object *held = nullptr;
  ASSERT_EQ(hashtab_lookup(table(p), gensym("gain"), &held), 0);
  t_param_object *placeholder = reinterpret_cast<t_param_object *>(held);
  EXPECT_EQ(placeholder->p_bogus, 1);
  EXPECT_EQ(placeholder->p_owner, nullptr);

  t_object *box = add_tester(p, "obj-9");
  t_object *b = jbox_get_object(box);
  enable(b, "gain");
  yol_tick();
  t_param_object *r = rec(b);
  EXPECT_EQ(name(b), "gain");
  EXPECT_EQ(r->p_type, PARAM_TYPE_INT);
  EXPECT_EQ(r->p_mmin, 2);
  EXPECT_EQ(r->p_mmax, 10);
  EXPECT_EQ(r->p_order, order);
  EXPECT_STREQ(r->p_units->s_name, "dB");
  EXPECT_EQ(r->p_bogus, 0);
  EXPECT_EQ(hashtab_getsize(table(p)), 2);
}

// Values: an Int parameter takes whole numbers inside its range; the linear value is stepped, and 0
// when its range is empty.
TEST_F(Param, ValuesAndLinearValues) {
  t_object *p = testers({"obj-1"});
  t_object *a = obj(p, "obj-1");
  enable(a, "gain");
  send(a, "parameter_mmax", {yoltest::L(10)});
  send(a, "parameter_type", {yoltest::L(PARAM_TYPE_INT)});
  yol_tick();
  struct Case {
    const char *sel;
    t_atom in;
    double out;
  } const cases[] = {{"float", yoltest::F(3.7), 3},
                     {"int", yoltest::L(-5), 0},
                     {"int", yoltest::L(12), 10},
                     {"float", yoltest::F(7.2), 7}};
  for (const Case &c : cases) {
    send(a, c.sel, {c.in});
    EXPECT_EQ(value(a), c.out) << c.sel << " " << atom_getfloat(&c.in);
  }
  EXPECT_EQ(rec(a)->p_lval, 7);
  // Float 0 ... 1 in 4 steps.
  send(a, "parameter_mmax", {yoltest::L(1)});
  send(a, "parameter_type", {yoltest::L(PARAM_TYPE_FLOAT)});
  send(a, "parameter_steps", {yoltest::L(4)});
  send(a, "parameter_lval", {yoltest::F(0.6)});
  EXPECT_DOUBLE_EQ(rec(a)->p_lval, 0.5);
  EXPECT_DOUBLE_EQ(value(a), 0.5);
  send(a, "parameter_lval", {yoltest::F(7)});
  EXPECT_DOUBLE_EQ(rec(a)->p_lval, 1);
  // An empty linear range: the linear value stays 0.
  t_object *q = testers({"obj-1"});
  t_object *b = obj(q, "obj-1");
  enable(b, "flat");
  send(b, "parameter_mmin", {yoltest::L(5)});
  send(b, "parameter_mmax", {yoltest::L(5)});
  send(b, "parameter_type", {yoltest::L(PARAM_TYPE_FLOAT)});
  send(b, "parameter_lval", {yoltest::F(3)});
  EXPECT_EQ(rec(b)->p_lval, 0);
  // Enum: the range follows the values.
  send(b, "parameter_enum", {yoltest::S("a"), yoltest::S("b"), yoltest::S("c")});
  send(b, "parameter_type", {yoltest::L(PARAM_TYPE_ENUM)});
  EXPECT_EQ(rec(b)->p_lmax, 2);
  send(b, "float", {yoltest::F(5.5)});
  EXPECT_EQ(value(b), 2);
}

// Order: five records at 0 ... 4; moving the one at 1 to 3 moves those at 2 and 3 down; 9 clamps
// to 4; switching the mode off and on keeps the settings and the place.
TEST_F(Param, OrderAndModeSwitching) {
  t_object *p = testers({"obj-1", "obj-2", "obj-3", "obj-4", "obj-5"});
  const char *ids[] = {"obj-1", "obj-2", "obj-3", "obj-4", "obj-5"};
  for (int i = 0; i < 5; ++i) {
    enable(obj(p, ids[i]), ("p" + std::to_string(i)).c_str());
    yol_tick();
  }
  auto orders = [&] {
    std::vector<t_atom_long> v;
    for (const char *id : ids) v.push_back(rec(obj(p, id))->p_order);
    return v;
  };
  EXPECT_EQ(orders(), (std::vector<t_atom_long>{0, 1, 2, 3, 4}));
  send(obj(p, "obj-2"), "parameter_order", {yoltest::L(3)});
  EXPECT_EQ(orders(), (std::vector<t_atom_long>{0, 3, 1, 2, 4}));
  send(obj(p, "obj-2"), "parameter_order", {yoltest::L(9)});
  EXPECT_EQ(orders(), (std::vector<t_atom_long>{0, 4, 1, 2, 3}));
  send(obj(p, "obj-2"), "parameter_order", {yoltest::L(0)});
  EXPECT_EQ(orders(), (std::vector<t_atom_long>{1, 0, 2, 3, 4}));

  t_object *c = obj(p, "obj-3");
  send(c, "parameter_mmax", {yoltest::L(50)});
  object_attr_setlong(c, gensym("parameter_enable"), 0);
  EXPECT_EQ(rec(c)->p_bogus, 1);
  EXPECT_EQ(object_attr_get(c, gensym("valueof")), nullptr);
  object_attr_setlong(c, gensym("parameter_enable"), 1);
  yol_tick();
  EXPECT_EQ(rec(c)->p_bogus, 0);
  EXPECT_EQ(rec(c)->p_mmax, 50);
  EXPECT_EQ(rec(c)->p_order, 2);
  EXPECT_EQ(name(c), "p2");
  EXPECT_EQ(hashtab_getsize(table(p)), 5);
  // While the mode is off another object may take the placeholder over; the record stays with its
  // object, which gets a name of its own when the mode comes back.
  object_attr_setlong(c, gensym("parameter_enable"), 0);
  t_object *d = jbox_get_object(add_tester(p, "obj-6"));
  enable(d, "p2");
  yol_tick();
  EXPECT_EQ(name(d), "p2");
  EXPECT_EQ(rec(d)->p_mmax, 50);
  object_attr_setlong(c, gensym("parameter_enable"), 1);
  yol_tick();
  EXPECT_EQ(name(c), "p2[1]");
  EXPECT_EQ(hashtab_getsize(table(p)), 6);
}

// The parameter messages: the path through the boxes, "getnames", "get" with an attribute name,
// an attribute name setting it; and the errors of making a record.
TEST_F(Param, Messages) {
  t_object *p = from_json(R"({"boxes": [{"box": {"yolclass": "newobj", "id": "obj-5", "text": "p inner",
      "patcher": {"boxes": [{"box": {"yolclass": "newobj", "id": "obj-12", "text": "param_tester"}}]}}}]})");
  t_object *inner =
      jbox_get_object(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-5")));
  t_object *a =
      jbox_get_object(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(inner), gensym("obj-12")));
  ASSERT_NE(rec(a), nullptr);
  enable(a, "gain");
  yol_tick();
  EXPECT_EQ(table(p) != nullptr, true);  // the top patcher's table
  EXPECT_EQ(object_attr_attr_getlong(a, gensym("valueof"), gensym("attr_attr_save")), 1);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(a, gensym("valueof"), gensym("parameter_path"), &ac, &av), 0);
  EXPECT_STREQ(atom_getsym(av)->s_name, "obj-5::obj-12");
  sysmem_freeptr(av);

  console.clear();
  send(a, "getnames");
  send(a, "getparameter_longname");
  send(a, "parameter_mmax", {yoltest::L(100)});
  EXPECT_EQ(rec(a)->p_mmax, 100);
  send(a, "getparameter_mmax");
  EXPECT_EQ(console.texts(), (V{"name 0: gain", "parameter_longname: gain", "parameter_mmax: 100."}));

  // A box on the path without an id.
  t_jbox *holder =
      reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-5")));
  t_symbol *id = holder->b_id;
  holder->b_id = gensym("");
  console.clear();
  av = nullptr;
  ac = 0;
  object_attr_attr_getvalueof(a, gensym("valueof"), gensym("parameter_path"), &ac, &av);
  EXPECT_STREQ(atom_getsym(av)->s_name, "obj-12");
  sysmem_freeptr(av);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"error constructing path for parameter object"});
  holder->b_id = id;

  // Without an extension table there is no record.
  static t_class *bare = [] {
    t_class *k = class_new("paramtest_bare", nullptr, nullptr, sizeof(Bare), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_object *>(object_alloc(bare));
  console.clear();
  EXPECT_EQ(object_parameter_init(x), -1);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"paramtest_bare: missing obex! cannot install parameter"});
  object_free(x);
}

// The hub: one per top patcher with parameters; its listeners hear records come, change and go;
// summoned without parameters it says so; an order from a file that cannot be placed is reported
// and the rest still works.
TEST_F(Param, HubNotifications) {
  t_object *p = testers({"obj-1", "obj-2"});
  EXPECT_EQ(param_hub_get(p), nullptr);
  console.clear();
  param_hub_summon(obj(p, "obj-1"));
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"parameter: missing parameter hub."});
  enable(obj(p, "obj-1"), "gain");
  yol_tick();
  t_param_hub *h = param_hub_get(p);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_count, 1);
  listen(p);
  enable(obj(p, "obj-2"), "pan");
  yol_tick();
  EXPECT_EQ(h->h_count, 2);
  EXPECT_EQ(h->h_slots[1], rec(obj(p, "obj-2")));
  send(obj(p, "obj-2"), "parameter_units", {yoltest::S("%")});
  jpatcher_deleteobj(p, jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2")));
  EXPECT_EQ(g_heard,
            (V{"param_add pan", "param_modify pan parameter_units", "param_modify pan parameter_bogus"}));
  console.clear();
  param_hub_summon(obj(p, "obj-1"));  // the window waits for the data views
  EXPECT_EQ(console.count(), 0u);
}

// Saved and read back: the long names and settings come back; an order that cannot be placed is
// reported ("parameter: bad order in gather"), sizes nothing, and the record still registers.
TEST_F(Param, SavedAndReadBack) {
  t_object *p = testers({"obj-1", "obj-2"});
  enable(obj(p, "obj-1"), "gain");
  send(obj(p, "obj-1"), "parameter_mmax", {yoltest::L(64)});
  enable(obj(p, "obj-2"), "pan");
  yol_tick();
  t_object *q = from(written(p));
  yol_tick();
  EXPECT_EQ(name(obj(q, "obj-1")), "gain");
  EXPECT_EQ(name(obj(q, "obj-2")), "pan");
  EXPECT_EQ(rec(obj(q, "obj-1"))->p_mmax, 64);
  EXPECT_EQ(rec(obj(q, "obj-2"))->p_order, 1);

  const std::string text = to_json(written(p));
  const std::string order = "\"parameter_order\" : 1";
  const size_t at = text.find(order);
  ASSERT_NE(at, std::string::npos) << text;
  std::string bad = text;
  bad.replace(at, order.size(), "\"parameter_order\" : 2147483647");
  console.clear();
  t_object *r = from_json(bad);
  yol_tick();
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"parameter: bad order in gather"});
  EXPECT_EQ(name(obj(r, "obj-2")), "pan");
  EXPECT_EQ(param_hub_get(r)->h_count, 1);
}

// A top patcher's end: the hub detaches and goes with the table and the placeholders; a later
// hierarchy gets a table of its own.
TEST_F(Param, TheTopPatchersEnd) {
  t_object *p = testers({"obj-1", "obj-2"});
  enable(obj(p, "obj-1"), "gain");
  enable(obj(p, "obj-2"), "pan");
  yol_tick();
  jpatcher_deleteobj(
      p, jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2")));  // a placeholder
  owned_.erase(std::remove(owned_.begin(), owned_.end(), p), owned_.end());
  object_free(p);  // the sanitizer build sees anything that outlives it or is touched afterwards
  t_object *q = testers({"obj-1"});
  enable(obj(q, "obj-1"), "pan");
  yol_tick();
  EXPECT_EQ(name(obj(q, "obj-1")), "pan");
  EXPECT_EQ(rec(obj(q, "obj-1"))->p_order, 0);
}

}  // namespace
}  // namespace paramtest
