// The public interface and the editing operations on a patcher built from a patcher file: one box
// feeding three receivers at x 10, 200 and 100.
#include <fstream>
#include <sstream>

#include "api_fixture.h"
#include "yol/ext_json.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_build.h"

namespace apitest {
namespace {

class DictPatcher : public ApiFixture {
 protected:
  void SetUp() override {
    for (auto part : kModelParts) ASSERT_NE(part, nullptr);
    apirec_register();
    received().clear();
    std::ifstream in(std::string(YOL_TEST_DATA_DIR) + "/api/fanout.yolpat");
    std::stringstream text;
    text << in.rdbuf();
    t_jsonreader *r = jsonreader_new();
    t_atom top;
    ASSERT_EQ(jsonreader_parse(r, text.str().c_str(), &top), 0);
    object_free(r);
    file = static_cast<t_dictionary *>(atom_getobj(&top));
    t_object *pd = nullptr;
    ASSERT_EQ(dictionary_getdictionary(file, gensym("patcher"), &pd), 0);
    t_atom a = O(pd);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    ASSERT_NE(patcher, nullptr);
    // Until the patcher reads its own dictionary, its boxes and cords are built from it by hand.
    if (nboxes() == 0) jpatcher_pastefromdictionary(patcher, reinterpret_cast<t_dictionary *>(pd));
    ASSERT_EQ(nboxes(), 4);
  }
  void TearDown() override {
    ApiFixture::TearDown();
    if (file) object_free(file);
  }
  t_object *byid(const char *id) { return jpatcher_getboxfromid(jp(), gensym(id)); }
  void fire() { outlet_int(static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(byid("obj-1")), 0)), 1); }
  t_dictionary *file = nullptr;
};

TEST_F(DictPatcher, TheFileIsReadThroughTheAccessors) {
  EXPECT_EQ(jpatcher_get_count(patcher), 4);
  t_object *src = byid("obj-1");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(jbox_get_varname(src), gensym("source"));
  EXPECT_EQ(jpatcher_getnamedbox(jp(), gensym("source")), src);
  EXPECT_EQ(jbox_get_patcher(src), patcher);
  t_rect r{};
  ASSERT_EQ(jbox_get_patching_rect(byid("obj-3"), &r), 0);
  EXPECT_EQ(r.x, 200);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(ncords(), 3);
  t_atom one = O(src);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(jpatcher_getsemiconnectedlines(patcher, 1, &one, &n, &av), 0);
  EXPECT_EQ(n, 3);
  sysmem_freeptr(av);
}

TEST_F(DictPatcher, ReceiversAreFedRightToLeft) {
  fire();
  EXPECT_EQ(order_of_x(), (std::vector<double>{200, 100, 10}));
  // Moving the leftmost receiver to the far right makes it the first.
  send("moveboxes", {S("patching_rect"), L(300), L(0), S("obj-2")});
  received().clear();
  fire();
  EXPECT_EQ(order_of_x(), (std::vector<double>{310, 200, 100}));
}

TEST_F(DictPatcher, EditingTheBuiltPatcher) {
  // Removing a receiver takes its cord; disconnecting another leaves one.
  send("remove", {S("obj-3")});
  EXPECT_EQ(nboxes(), 3);
  EXPECT_EQ(ncords(), 2);
  EXPECT_EQ(send("disconnect", {O(byid("obj-1")), L(0), O(byid("obj-4")), L(0)}), 0);
  EXPECT_EQ(ncords(), 1);
  fire();
  EXPECT_EQ(order_of_x(), (std::vector<double>{10}));
  // The same cord cannot be made twice.
  EXPECT_EQ(connect(byid("obj-1"), 0, byid("obj-2"), 0), -1);
  EXPECT_EQ(connect(byid("obj-1"), 0, byid("obj-4"), 0), 0);
  EXPECT_EQ(ncords(), 2);
  send("bringtofront", {S("obj-1")});
  EXPECT_EQ(jpatcher_get_lastobject(patcher), byid("obj-1"));
}

}  // namespace
}  // namespace apitest
