// The object palette over fixture palette files and prototypes, without a display: its categories
// and tabs, the icons of a category, what a click, Return and the other keys answer and send the
// target view, "showrecent", resizing, the background colour preference, the prototype categories
// (kept apart from a file category of the same name), badges, creating prototypes, the Clue
// window's texts, and a patcher view that opens no palette without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "clue/cluetable.h"
#include "obj/dictionary_internal.h"
#include "patcher_fixture.h"
#include "temp_tree.h"
#include "tools/clue_internal.h"
#include "view/patcherview_internal.h"
#include "windows/objectpalette_internal.h"
#include "windows/palette_clues.h"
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
#include "yol/jpatcherview.h"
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
  t_symbol *proto = nullptr;
  dictionary_getsym(box, gensym("prototypename"), &proto);
  std::string s = cls ? cls->s_name : "?";
  if (n == 2) s += " at " + std::to_string(atom_getfloat(pos)) + " " + std::to_string(atom_getfloat(pos + 1));
  if (front) s += " front";
  if (proto && proto->s_name[0]) s += std::string(" prototype ") + proto->s_name;
  x->made->push_back(s);
}

void target_prototype_binbuf(t_target *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  const bool binbuf = argc == 2 && atom_gettype(argv) == A_OBJ &&
                      object_classname(atom_getobj(argv)) == gensym("binbuf") && atom_gettype(argv + 1) == A_SYM;
  x->made->push_back(binbuf ? std::string("binbuf ") + atom_getsym(argv + 1)->s_name : "binbuf?");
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
      class_addmethod(s_target, yol_method(target_prototype_binbuf), "prototype_binbuf", A_GIMME, 0);
      class_register(CLASS_NOBOX, s_target);
    }
    // The prototypes every palette of the suite sees (the store reads its folder once): of
    // "toggle" three with previews of each kind, of "metro" one saved as a dictionary and one of
    // the older kind, a patcher text.
    s_prototypes = new yoltest::TempTree("paletteprototypes");
    s_prototypes->dir("object-prototypes/toggle");
    s_prototypes->dir("object-prototypes/metro");
    s_prototypes->file("object-prototypes/toggle/big.yolproto",
                       R"({"boxes": [{"box": {"yolclass": "toggle"}}], "preview_image": "abc"})");
    s_prototypes->file("object-prototypes/toggle/odd.yolproto",
                       R"({"boxes": [{"box": {"yolclass": "toggle"}}], "preview_image": [1, {"k": 2}, "a b"]})");
    s_prototypes->file("object-prototypes/toggle/plain.yolproto", R"({"boxes": [{"box": {"yolclass": "toggle"}}]})");
    s_prototypes->file("object-prototypes/metro/fast.yolproto",
                       R"({"boxes": [{"box": {"yolclass": "newobj", "text": "metro 10"}}, {"box": {"yolclass": "comment"}}]})");
    s_prototypes->file("object-prototypes/metro/slow", "#N vpatcher 10 10 100 100;\n#P newex 10 10 50 196617 metro 1000;\n");
    path_addpath(folder_of(s_prototypes->at()), 1, 0);
    prototype_init5();
  }
  static void TearDownTestSuite() {
    delete s_prototypes;
    s_prototypes = nullptr;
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

  static short folder_of(const std::string &native) {
    short parent = 0, id = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(native.c_str(), &parent, name) != 0) return 0;
    return name[0] && path_getpath(parent, name, &id) == 0 ? id : parent;
  }
  short folder(const std::string &rel) { return folder_of(tree_.at(rel)); }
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

  t_atom_long long_answer(const char *handler, t_object *box) const {
    t_atom rv = ask(handler, box);
    return atom_gettype(&rv) == A_LONG ? atom_getlong(&rv) : -99;
  }
  t_atom_long active_tab() const {
    return object_attr_getlong(jbox_get_object(objectpalette::tab_box(palette_)), gensym("activetab"));
  }
  void show_tab(t_atom_long i) const {
    object_method(jbox_get_object(objectpalette::tab_box(palette_)), gensym("int"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(i)));
  }

  static inline yoltest::TempTree *s_prototypes = nullptr;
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

// The program's own palette, from the bundle: its categories, every icon's picture found on the
// search path, the object box first.
TEST_F(ObjectPaletteTest, TheProgramsPaletteListsItsCategoriesAndFindsItsPictures) {
  path_addpath(folder_of(YOL_TEST_ICONS_DIR), 0, 0);
  const t_rect none = {0, 0, 0, 0};
  palette_ = objectpalette::make(folder_of(YOL_TEST_PALETTES_DIR), 0, &none);
  ASSERT_NE(palette_, nullptr);
  std::vector<std::string> names = objectpalette::category_names(palette_);
  names.resize(std::min<size_t>(names.size(), 5));
  EXPECT_EQ(names, (std::vector<std::string>{"All", "Recent", "Basic", "Interface", "Patching"}));
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u) << console.last();
  EXPECT_EQ(actions(), (std::vector<std::string>{"Object", "Patcher In A Box", "Comment", "Float Number", "Number",
                                                 "Preset", "Text Button", "Toggle"}));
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

// A class's prototype category is its own, also where a palette file names a category like the
// class: the file's tab keeps its entries however often the prototypes are read again. The badge
// counts the class's prototypes (none for a class without, none while prototypes are shown) and
// follows a prototype saved meanwhile.
TEST_F(ObjectPaletteTest, APrototypeCategoryNamedLikeAFileCategoryKeepsItsEntriesApart) {
  tree_.file("object-palettes/clash.json", R"({"patcher": {"boxes": [
    {"box": {"yolclass": "fpic", "palette_action": "line", "pic": "line.svg", "palette_category": ["metro"]}}]}})");
  open();
  const std::vector<std::string> names = objectpalette::category_names(palette_);
  EXPECT_EQ(std::count(names.begin(), names.end(), "metro"), 2);
  t_atom_long ntabs = 0;
  t_atom *tabs = nullptr;
  ASSERT_EQ(object_attr_getvalueof(jbox_get_object(objectpalette::tab_box(palette_)), gensym("tabs"), &ntabs, &tabs), 0);
  ASSERT_EQ(ntabs, 5);  // All, Recent, Basic, Time, metro: the prototypes' is no tab
  EXPECT_EQ(atom_getsym(tabs + 4), gensym("metro"));
  sysmem_freeptr(tabs);
  EXPECT_EQ(long_answer("specialcount", box_named("metro")), 2);
  EXPECT_EQ(long_answer("specialcount", box_named("line")), 0);

  auto file_tab_shows_its_own = [&] {
    show_tab(4);
    EXPECT_EQ(actions(), std::vector<std::string>{"line"});
  };
  file_tab_shows_its_own();
  // The badge shows the prototypes with no tab selected, and is gone meanwhile.
  show_tab(0);
  EXPECT_EQ(long_answer("specialclick", box_named("metro")), 1);
  EXPECT_EQ(active_tab(), -1);
  EXPECT_EQ(actions(), (std::vector<std::string>{"metro", "fast.yolproto", "slow"}));
  EXPECT_EQ(long_answer("specialcount", box_named("metro")), 0);
  EXPECT_EQ(long_answer("specialclick", box_named("metro")), 0);  // shown already
  for (int i = 0; i < 2; ++i) {
    object_method(palette_, gensym("updateprototypes"), gensym("metro"));
    EXPECT_EQ(actions(), (std::vector<std::string>{"metro", "fast.yolproto", "slow"}));
  }
  file_tab_shows_its_own();

  // A prototype saved: the store lists the class again, the palette hears of it.
  show_tab(0);
  s_prototypes->file("object-prototypes/metro/third.yolproto", R"({"boxes": [{"box": {"yolclass": "newobj"}}]})");
  prototype_updatelist(gensym("metro"));
  object_method(palette_, gensym("updateprototypes"), gensym("metro"));
  EXPECT_EQ(long_answer("specialcount", box_named("metro")), 3);
  std::remove(s_prototypes->at("object-prototypes/metro/third.yolproto").c_str());
  prototype_updatelist(gensym("metro"));
  object_method(palette_, gensym("updateprototypes"), gensym("metro"));
  EXPECT_EQ(long_answer("specialcount", box_named("metro")), 2);
  file_tab_shows_its_own();
}

// A prototype chosen is created from its file: from a dictionary its first box, named after the
// prototype, as "newobjects"; from a file of the older kind its messages, as "prototype_binbuf".
TEST_F(ObjectPaletteTest, AChosenPrototypeIsCreatedFromItsFileOfEitherKind) {
  open();
  ASSERT_EQ(long_answer("specialclick", box_named("metro")), 1);
  struct Case {
    const char *icon;
    long key;  // -1: clicked, else the key typed on the highlighted icon
    std::string made;
  };
  const Case cases[] = {
      {"fast.yolproto", -1, "newobj prototype fast.yolproto"},
      {"slow", -1, "binbuf slow"},
      {"fast.yolproto", 13, "newobj prototype fast.yolproto"},
      {"metro", -1, "metro at 0.000000 0.000000 front"},
  };
  for (const Case &c : cases) {
    target_->made->clear();
    t_object *icon = box_named(c.icon);
    ASSERT_NE(icon, nullptr) << c.icon;
    EXPECT_EQ(c.key < 0 ? long_answer("clickaction", icon) : key_long(c.key, icon), 1) << c.icon;
    EXPECT_EQ(*target_->made, std::vector<std::string>{c.made}) << c.icon;
  }
  // Prototypes have no entry in "All": only the class went to "Recent".
  object_method(palette_, gensym("showrecent"));
  EXPECT_EQ(actions(), std::vector<std::string>{"metro"});
}

// The Clue window hears the tab bar's clue and each icon's text: for a prototype its name without
// the file's suffix, as an instance of the category's class.
TEST_F(ObjectPaletteTest, TheClueWindowShowsTheTabsClueAndTheIconsTexts) {
  ASSERT_TRUE(palettetest::load_clues(R"({"clues": [{"class": "objectpalette", "elements": [
                                         {"id": "tab", "head": "Categories", "text": "Pick one."}]}]})"));
  open();
  auto shown = [] {
    const t_cluehint h = cluehint_get();
    return std::vector<std::string>{h.head ? h.head : "", h.text ? h.text : ""};
  };
  EXPECT_EQ(caption(objectpalette::tab_box(palette_), "trackaction"), "__track__");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Categories", "Pick one."}));
  EXPECT_EQ(caption(box_named("Message Box"), "trackaction"), "Message Box");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Message Box", "No description available. Click to create an instance of the message object"}));
  ASSERT_EQ(long_answer("specialclick", box_named("toggle")), 1);
  EXPECT_EQ(caption(box_named("big.yolproto"), "trackaction"), "big.yolproto");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "big", "No description available. Click to create a prototype instance of the toggle object"}));
  // A click clears the window.
  long_answer("clickaction", box_named("big.yolproto"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"", ""}));
  cluetable_fromdictionary(nullptr, "none");
  console.clear();
}

// Without a display a patcher view opens neither palette and says nothing.
TEST_F(ObjectPaletteTest, WithoutADisplayAViewOpensNoPalette) {
  patcherview_initclass();
  t_object *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_atom a;
  atom_setobj(&a, patcher);
  t_object *view = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
  ASSERT_NE(view, nullptr);
  const t_atom_long views = patcherview_instances();
  console.clear();
  t_atom at[2];
  atom_setfloat(at, 40);
  atom_setfloat(at + 1, 30);
  object_method_typed(view, gensym("objectpalette"), 2, at, nullptr);
  t_atom rv;
  atom_setlong(&rv, -1);
  object_method_typed(view, gensym("navigator"), 0, nullptr, &rv);
  EXPECT_EQ(atom_getlong(&rv), 0);
  EXPECT_EQ(patcherview_instances(), views);
  EXPECT_EQ(reinterpret_cast<t_patcherview *>(view)->paletteview, nullptr);
  EXPECT_EQ(reinterpret_cast<t_patcherview *>(view)->navigator, nullptr);
  EXPECT_EQ(console.count(), 0u) << console.last();
  object_free(patcher);
}

}  // namespace
