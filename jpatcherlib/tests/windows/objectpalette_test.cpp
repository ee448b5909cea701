// The object palette over fixture palette files, without a display: its categories and tabs, the
// icons of a category, what a click, Return and the other keys answer and send the target view,
// "showrecent", resizing, the background colour preference and the prototype categories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/dictionary_internal.h"
#include "patcher_fixture.h"
#include "temp_tree.h"
#include "windows/objectpalette_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_prototype.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jui_clock.h"

namespace {

uint32_t g_now = 0;
uint32_t fake_now() { return g_now; }

// A patcher view as a palette's target: it records the boxes it is asked to make.
struct t_target {
  t_object ob;
  std::vector<std::string> *made;
};
t_class *s_target = nullptr;

void target_newobjects(t_target *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != A_OBJ) return;
  auto *d = static_cast<t_dictionary *>(atom_getobj(argv));
  t_object *bo = nullptr;
  if (dictionary_getdictionary(d, gensym("box"), &bo) != 0 || !bo) return;
  auto *box = reinterpret_cast<t_dictionary *>(bo);
  t_symbol *cls = nullptr;
  t_atom_long n = 0, front = 0;
  t_atom *pos = nullptr;
  dictionary_getsym(box, gensym("yolclass"), &cls);
  dictionary_getatoms(box, gensym("patching_position"), &n, &pos);
  dictionary_getlong(box, gensym("orderfront"), &front);
  std::string s = cls ? cls->s_name : "?";
  if (n == 2) s += " at " + std::to_string(atom_getfloat(pos)) + " " + std::to_string(atom_getfloat(pos + 1));
  if (front) s += " front";
  x->made->push_back(s);
}

void *target_new() {
  auto *x = static_cast<t_target *>(object_alloc(s_target));
  x->made = new std::vector<std::string>;
  return x;
}
void target_free(t_target *x) { delete x->made; }

const char *kBasic = R"({"patcher": {"boxes": [
  {"box": {"yolclass": "fpic", "palette_action": "toggle", "pic": "toggle.svg", "palette_category": ["Basic"]}},
  {"box": {"yolclass": "fpic", "palette_action": "metro", "pic": "metro.svg", "palette_category": ["Time", "Basic"]}},
  {"box": {"yolclass": "fpic", "palette_action": "message", "pic": "message.svg", "palette_caption": "Message Box",
           "palette_category": ["Basic", "All"]}},
  {"box": {"yolclass": "fpic", "palette_action": "button", "pic": "button.svg", "palette_order": "first"}}
]}})";
const char *kMore = R"({"patcher": {"boxes": [
  {"box": {"yolclass": "fpic", "palette_action": "number", "pic": "number.svg", "palette_category": ["Basic"]}},
  {"box": {"yolclass": "fpic", "palette_action": "delay", "pic": "delay.svg", "palette_category": ["Time"]}}
]}})";

class ObjectPaletteTest : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();  // the preferences live on the application's receiver
    if (!s_target) {
      s_target = class_new("palettetarget", yol_method(target_new), yol_method(target_free), sizeof(t_target),
                           nullptr, 0);
      class_addmethod(s_target, yol_method(target_newobjects), "newobjects", A_GIMME, 0);
      class_register(CLASS_NOBOX, s_target);
    }
  }
  void SetUp() override {
    tree_.dir("object-palettes");
    tree_.dir("models");
    tree_.file("object-palettes/basic.json", kBasic);
    tree_.file("object-palettes/more.json", kMore);
    tree_.file("object-palettes/broken.json", "{\"patcher\": ");
    target_ = static_cast<t_target *>(object_new(CLASS_NOBOX, gensym("palettetarget")));
  }
  void TearDown() override {
    if (palette_) object_free(palette_);
    object_free(target_);
  }

  short folder(const std::string &rel) {
    short parent = 0, id = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(tree_.at(rel).c_str(), &parent, name) != 0) return 0;
    return name[0] && path_getpath(parent, name, &id) == 0 ? id : parent;
  }
  void open(const t_rect &rect = {0, 0, 0, 0}) {
    palette_ = objectpalette::make(folder("object-palettes"), folder("models"), &rect);
    ASSERT_NE(palette_, nullptr);
  }

  std::vector<t_object *> boxes() const { return objectpalette::current_boxes(palette_); }
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (t_object *b : boxes()) out.push_back(caption(b, "caption"));
    return out;
  }
  // A handler's answer for a box (and a key): the answer atom, which holds 0 before the call.
  t_atom ask(const char *handler, t_object *box, long key = -1) const {
    t_atom av[4], rv;
    atom_setobj(av, target_);
    atom_setobj(av + 1, nullptr);
    atom_setobj(av + 2, box);
    atom_setlong(av + 3, key);
    atom_setlong(&rv, 0);
    object_method_typed(palette_, gensym(handler), key >= 0 ? 4 : 3, av, &rv);
    return rv;
  }
  std::string caption(t_object *box, const char *handler) const {
    t_atom rv = ask(handler, box);
    return atom_gettype(&rv) == A_SYM ? atom_getsym(&rv)->s_name : "";
  }
  t_object *key(long k, t_object *highlighted = nullptr) const {
    t_atom rv = ask("keyaction", highlighted, k);
    return atom_gettype(&rv) == A_OBJ ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
  }
  t_atom_long key_long(long k, t_object *highlighted = nullptr) const {
    t_atom rv = ask("keyaction", highlighted, k);
    return atom_gettype(&rv) == A_LONG ? atom_getlong(&rv) : -99;
  }
  t_object *box_named(const std::string &a) const {
    for (t_object *b : boxes())
      if (caption(b, "caption") == a) return b;
    return nullptr;
  }

  yoltest::TempTree tree_{"objectpalette"};
  t_target *target_ = nullptr;
  t_object *palette_ = nullptr;
};

TEST_F(ObjectPaletteTest, ReadsEveryPaletteFileIntoCategoriesAndSkipsTheBrokenOne) {
  open();
  // Files in name order, then a prototype category for every class (shown as no tab).
  EXPECT_EQ(objectpalette::category_names(palette_),
            (std::vector<std::string>{"All", "Recent", "Basic", "Time", "button", "delay", "message", "metro",
                                      "number", "toggle"}));
  EXPECT_TRUE(console.contains("broken.json"));
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("All"));
  EXPECT_EQ(actions(),
            (std::vector<std::string>{"button", "delay", "Message Box", "metro", "number", "toggle"}));
  // The icons: pictures on the default grid, one row of 64-pixel cells.
  std::vector<t_object *> b = boxes();
  ASSERT_EQ(b.size(), 6u);
  t_rect r;
  jbox_get_patching_rect(b[1], &r);
  EXPECT_EQ(object_classname(jbox_get_object(b[1])), gensym("fpic"));
  EXPECT_DOUBLE_EQ(r.x, 64 + 12);
  EXPECT_DOUBLE_EQ(r.y, 40);
  EXPECT_DOUBLE_EQ(r.width, 52);
  EXPECT_EQ(object_attr_getsym(jbox_get_object(b[1]), gensym("pic")), gensym("delay.svg"));
  // The tab box names the categories and shows "All"; the patcher is the palette's.
  t_object *tab = jbox_get_object(objectpalette::tab_box(palette_));
  ASSERT_NE(tab, nullptr);
  t_atom_long n = 0;
  t_atom *tabs = nullptr;
  ASSERT_EQ(object_attr_getvalueof(tab, gensym("tabs"), &n, &tabs), 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getsym(tabs + 3), gensym("Time"));
  sysmem_freeptr(tabs);
  EXPECT_EQ(object_attr_getlong(tab, gensym("activetab")), 0);
  t_object *patcher = objectpalette_getpatcher(palette_);
  EXPECT_EQ(jpatcher_get_title(patcher), gensym("object-palette"));
  t_jrgba bg;
  jpatcher_get_bgcolor(patcher, &bg);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.alpha), 0.6f);
  t_rect rect;
  object_method(palette_, gensym("getrect"), &rect);
  EXPECT_EQ(rect.width, 554);
  EXPECT_EQ(rect.x, 78);
}

TEST_F(ObjectPaletteTest, WithoutFoldersOnlyAllAndRecent) {
  palette_ = objectpalette::make(0, 0, nullptr);
  ASSERT_NE(palette_, nullptr);
  EXPECT_EQ(objectpalette::category_names(palette_), (std::vector<std::string>{"All", "Recent"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ObjectPaletteTest, ClickCreatesTheClassInTheTargetAndMovesItToTheFrontOfRecent) {
  open();
  EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(ask("clickaction", box_named("metro")))), 1);
  EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(ask("clickaction", box_named("Message Box")))), 1);
  EXPECT_EQ(*target_->made, (std::vector<std::string>{"metro at 0.000000 0.000000 front",
                                                      "message at 0.000000 0.000000 front"}));
  // The tab box passes the press on; a box that is no icon does nothing.
  EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(ask("clickaction", objectpalette::tab_box(palette_)))),
            -1);
  EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(ask("clickaction", nullptr))), 0);
  EXPECT_EQ(caption(objectpalette::tab_box(palette_), "trackaction"), "__track__");
  object_method(palette_, gensym("showrecent"));
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Recent"));
  EXPECT_EQ(actions(), (std::vector<std::string>{"Message Box", "metro"}));
}

TEST_F(ObjectPaletteTest, KeysSearchMoveCreateAndClose) {
  open();
  jui_setclock(fake_now);
  uint32_t &now = g_now;
  now = 10000;
  EXPECT_EQ(key('m'), box_named("Message Box"));
  now += 500;
  EXPECT_EQ(key('e'), box_named("Message Box"));
  now += 300;
  EXPECT_EQ(key('t'), box_named("metro"));  // "met" within a second of "me"
  now += 1500;
  EXPECT_EQ(key('t'), box_named("toggle"));  // a new search
  now += 100;
  EXPECT_EQ(key('z'), box_named("toggle"));  // "tz": still the best, and it starts with t
  now += 1500;
  EXPECT_EQ(key('z'), nullptr);
  // Arrows move by one and by a row; an index outside the icons leaves the highlight.
  EXPECT_EQ(key(29), box_named("button"));
  EXPECT_EQ(key(28), box_named("toggle"));
  EXPECT_EQ(key(29, box_named("button")), box_named("delay"));
  EXPECT_EQ(key(28, box_named("button")), box_named("button"));
  EXPECT_EQ(key(31, box_named("button")), box_named("button"));  // one row only
  // Return without a highlight does nothing, Escape closes without creating, Return creates.
  EXPECT_EQ(key_long(13), 0);
  EXPECT_EQ(key_long(27, box_named("metro")), 1);
  EXPECT_TRUE(target_->made->empty());
  EXPECT_EQ(key_long(13, box_named("delay")), 1);
  EXPECT_EQ(*target_->made, std::vector<std::string>{"delay at 0.000000 0.000000 front"});
  // Tab moves to the next category tab, which shows it.
  EXPECT_EQ(key_long(9), 0);
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Recent"));
  key_long(9);
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Basic"));
  EXPECT_EQ(actions(), (std::vector<std::string>{"Message Box", "metro", "number", "toggle"}));
  jui_setclock(nullptr);
}

TEST_F(ObjectPaletteTest, ShowRecentThenClosingShowsThePreviousCategoryNextTime) {
  open();
  object_method(jbox_get_object(objectpalette::tab_box(palette_)), gensym("int"),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(3)));
  ASSERT_EQ(objectpalette::current_category(palette_), gensym("Time"));
  object_method(palette_, gensym("showrecent"));
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Recent"));
  object_method(palette_, gensym("invisaction"));
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Time"));
  EXPECT_EQ(actions(), (std::vector<std::string>{"delay", "metro"}));
  // Closing again without "showrecent" keeps what is shown.
  object_method(palette_, gensym("invisaction"));
  EXPECT_EQ(objectpalette::current_category(palette_), gensym("Time"));
}

TEST_F(ObjectPaletteTest, ResizingLaysTheIconsOutAgain) {
  open();
  t_atom av[5];
  atom_setobj(av, target_);
  atom_setobj(av + 1, nullptr);
  atom_setobj(av + 2, nullptr);
  atom_setfloat(av + 3, 200);
  atom_setfloat(av + 4, 256);
  t_atom rv;
  object_method_typed(palette_, gensym("resizeaction"), 5, av, &rv);
  // 188 pixels across hold two cells of 64: the six icons take three rows.
  t_rect r;
  jbox_get_patching_rect(boxes()[5], &r);
  EXPECT_DOUBLE_EQ(r.x, 64 + 12);
  EXPECT_DOUBLE_EQ(r.y, 2 * 64 + 40);
  jbox_get_patching_rect(objectpalette::tab_box(palette_), &r);
  EXPECT_DOUBLE_EQ(r.width, 176);
}

TEST_F(ObjectPaletteTest, ModelFileSetsTheRectangleUnlessTheViewKeepsOne) {
  tree_.file("models/palette-model.json", R"({"patcher": {"boxes": [
      {"box": {"yolclass": "panel", "palette_size": 1, "patching_rect": [10, 20, 300, 200]}},
      {"box": {"yolclass": "panel", "palette_color": 1, "color": [0.2, 0.2, 0.2, 0.9]}}]}})");
  open();
  t_rect rect;
  object_method(palette_, gensym("getrect"), &rect);
  EXPECT_EQ(rect.width, 300);
  t_jrgba bg;
  jpatcher_get_bgcolor(objectpalette_getpatcher(palette_), &bg);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.alpha), 0.9f);
  object_free(palette_);
  palette_ = nullptr;
  open({5, 6, 400, 300});
  object_method(palette_, gensym("getrect"), &rect);
  EXPECT_EQ(rect.width, 400);
  EXPECT_EQ(rect.x, 5);
}

TEST_F(ObjectPaletteTest, ClueTextWithoutAReferencePage) {
  EXPECT_EQ(objectpalette::clue_text(gensym("metro"), false),
            "No description available. Click to create an instance of the metro object");
  EXPECT_EQ(objectpalette::clue_text(gensym("metro"), true),
            "No description available. Click to create a prototype instance of the metro object");
}

TEST_F(ObjectPaletteTest, BackgroundColourPreferenceBeforeAnyPalette) {
  objectpalette_definepreferences();
  t_atom four[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(four + i, 0.25 * i);
  ASSERT_EQ(preferences_setatoms("objectpalette_bgcolor", 4, four), 0);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(preferences_getatoms("objectpalette_bgcolor", &n, &av), 0);
  ASSERT_EQ(n, 4);
  EXPECT_FLOAT_EQ(static_cast<float>(atom_getfloat(av + 3)), 0.75f);
  sysmem_freeptr(av);
  // A palette built later takes it.
  open();
  t_jrgba bg;
  jpatcher_get_bgcolor(objectpalette_getpatcher(palette_), &bg);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.alpha), 0.75f);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.green), 0.25f);
}

// The prototypes of a class: their previews (a text or a list read from the file) move into the
// palette, the icons keep plain copies, and showing and updating them again frees each value once.
TEST_F(ObjectPaletteTest, PrototypeCategoryShowsPreviewsAndUpdatesWithoutSharingValues) {
  tree_.dir("support/object-prototypes/toggle");
  tree_.file("support/object-prototypes/toggle/big.yolproto",
             R"({"boxes": [{"box": {"yolclass": "toggle"}}], "preview_image": "abc"})");
  tree_.file("support/object-prototypes/toggle/odd.yolproto",
             R"({"boxes": [{"box": {"yolclass": "toggle"}}], "preview_image": [1, {"k": 2}, "a b"]})");
  tree_.file("support/object-prototypes/toggle/plain.yolproto", R"({"boxes": [{"box": {"yolclass": "toggle"}}]})");
  path_addpath(folder("support"), 1, 0);
  prototype_init5();
  ASSERT_EQ(prototype_count(gensym("toggle")), 3);
  open();
  EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(ask("specialclick", box_named("toggle")))), 1);
  auto check = [&] {
    EXPECT_EQ(objectpalette::current_category(palette_), gensym("toggle"));
    EXPECT_EQ(actions(), (std::vector<std::string>{"toggle", "big.yolproto", "odd.yolproto", "plain.yolproto"}));
    t_object *big = box_named("big.yolproto"), *plain = box_named("plain.yolproto");
    ASSERT_TRUE(big && plain);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(jbox_get_object(big), gensym("data"), &n, &av), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getsym(av), gensym("abc"));
    sysmem_freeptr(av);
    // Of a list, the plain atoms and the text of a string; the dictionary stays the palette's.
    ASSERT_EQ(object_attr_getvalueof(jbox_get_object(box_named("odd.yolproto")), gensym("data"), &n, &av), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_getsym(av + 1), gensym("a b"));
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getsym(jbox_get_object(plain), gensym("pic")), gensym("generic.svg"));
  };
  check();
  // Saving or removing a prototype reads the class again and shows it anew, freeing what it read
  // before.
  const t_atom_long dictionaries = dictionary_instancecount();
  for (int i = 0; i < 2; ++i) {
    object_method(palette_, gensym("updateprototypes"), gensym("toggle"));
    check();
    EXPECT_EQ(dictionary_instancecount(), dictionaries);
  }
}

}  // namespace
