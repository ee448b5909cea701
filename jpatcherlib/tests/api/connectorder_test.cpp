// Connection order: an outlet feeds its receivers right to left, at one x bottom to top, whatever
// the order the cords were made in; and which outlets may be connected to which inlets.
#include <functional>
#include <utility>

#include "api_fixture.h"
#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "test_box.h"

namespace apitest {
namespace {

class ConnectOrder : public ApiFixture {
 protected:
  // Connects the source's outlet to each receiver through the kernel and sorts, as a new cord does.
  void wire(t_object *src, const std::vector<t_object *> &dsts) {
    t_outlet *o = static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(src), 0));
    ASSERT_NE(o, nullptr);
    for (t_object *d : dsts) {
      ASSERT_EQ(outlet_add(o, d), 0);
      jbox_sort_outlet(src, o);
    }
    wired.push_back({o, dsts});
  }
  void fire(t_object *src, t_atom_long v = 1) {
    outlet_int(static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(src), 0)), v);
  }
  void TearDown() override {
    for (auto &w : wired)
      for (t_object *d : w.second) outlet_rm(w.first, d);
    ApiFixture::TearDown();
  }
  std::vector<std::pair<t_outlet *, std::vector<t_object *>>> wired;
};

TEST_F(ConnectOrder, ReceiversAreFedRightToLeftThenBottomToTop) {
  struct Case {
    const char *what;
    std::vector<std::pair<double, double>> receivers;  // (x, y) in connection order
    std::vector<t_atom_long> fed;                      // receiver indexes in delivery order
  };
  const Case cases[] = {
      {"x 10, 200, 100", {{10, 50}, {200, 50}, {100, 50}}, {1, 2, 0}},
      {"same x: the lower first", {{50, 40}, {50, 90}}, {1, 0}},
      {"same x, three heights", {{50, 90}, {50, 40}, {50, 60}}, {0, 2, 1}},
      // Less than one unit apart: the outlet's own order stays (its newest connection first).
      {"0.5 apart, lower first", {{60, 90}, {60.5, 40}}, {1, 0}},
      {"0.5 apart, higher first", {{60.5, 40}, {60, 90}}, {1, 0}},
      {"0.5 apart among others", {{10, 40}, {60, 90}, {60.5, 40}, {300, 0}}, {3, 2, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    received().clear();
    t_object *src = box(0, 0);
    std::vector<t_object *> dsts;
    for (auto &xy : c.receivers) dsts.push_back(box(xy.first, xy.second));
    wire(src, dsts);
    fire(src);
    ASSERT_EQ(received().size(), c.fed.size());
    for (size_t i = 0; i < c.fed.size(); i++)
      EXPECT_EQ(received()[i].x, reinterpret_cast<t_jbox *>(dsts[static_cast<size_t>(c.fed[i])])->b_patching_rect.x)
          << "delivery " << i;
  }
}

TEST_F(ConnectOrder, CordsMadeByConnectAreSortedToo) {
  t_object *src = box(0, 0);
  t_object *a = box(10, 50), *b = box(200, 50), *c = box(100, 50);
  for (t_object *d : {a, b, c}) ASSERT_EQ(connect(src, 0, d, 0), 0);
  fire(src);
  EXPECT_EQ(order_of_x(), (std::vector<double>{200, 100, 10}));
}

// Receivers of cords and receivers connected through the kernel alone, on one outlet, in either order.
TEST_F(ConnectOrder, CordsAndPlainConnectionsSortTogether) {
  for (bool plain_first : {true, false}) {
    SCOPED_TRACE(plain_first ? "plain connection first" : "cords first");
    t_object *src = box(0, 0);
    t_object *a = box(10, 50), *b = box(200, 50), *c = box(100, 50);
    if (plain_first) wire(src, {b});
    for (t_object *d : {a, c}) ASSERT_EQ(connect(src, 0, d, 0), 0);
    if (!plain_first) wire(src, {b});
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), (std::vector<double>{200, 100, 10}));
    // Moving a plain receiver sorts nothing (no cord ends at it); moving a cord's receiver sorts the
    // outlet again, the plain receiver at its new place too.
    send("moveboxes", {S("patching_rect"), L(-195), L(0), O(b)});
    send("moveboxes", {S("patching_rect"), L(300), L(0), O(a)});
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), (std::vector<double>{310, 100, 5}));
  }
}

TEST_F(ConnectOrder, MovingAReceiverReordersItsSource) {
  t_object *src = box(0, 0);
  t_object *a = box(10, 50), *b = box(200, 50);
  ASSERT_EQ(connect(src, 0, a, 0), 0);
  ASSERT_EQ(connect(src, 0, b, 0), 0);
  send("moveboxes", {S("patching_rect"), L(300), L(0), O(a)});
  fire(src);
  EXPECT_EQ(order_of_x(), (std::vector<double>{310, 200}));
}

// A recorder box that at its first delivery does what the test asks: plugs a cord into the outlet
// sending to it, or moves a box, either of which sorts that outlet's connections again.
std::function<void()> g_act;
void *actrec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  ApiRec *x = yoltest::test_box_new<ApiRec>(class_findbyname(gensym("box"), gensym("actrec")), JBOX_DRAWFIRSTIN,
                                           argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
void actrec_int(ApiRec *x, t_atom_long n) {
  apirec_int(x, n);
  if (g_act) std::exchange(g_act, nullptr)();
}

// Each receiver connected when the send begins gets it once, in the order the send began with,
// and one plugged in during the send does not; the next send has them sorted.
TEST_F(ConnectOrder, ASortDuringASendThroughTheOutletLeavesThatSendsOrderAlone) {
  if (!class_findbyname(gensym("box"), gensym("actrec"))) {
    t_class *c = class_new("actrec", yol_method(actrec_new), yol_method(apirec_free), sizeof(ApiRec), nullptr,
                           A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, yol_method(actrec_int), "int", A_LONG, 0);
    class_register(gensym("box"), c);
  }
  auto actbox = [&](double x) {
    t_dictionary *d = dictionary_new();
    t_atom r[4] = {yoltest::F(x), yoltest::F(10), yoltest::F(40), yoltest::F(20)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_atom av[2] = {O(patcher), O(d)};
    auto *b = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("actrec"), 2, av));
    object_free(d);
    return b;
  };
  enum class Act { kPlug, kMoveRight, kMoveLeft };
  struct Case {
    const char *what;
    Act act;
    std::vector<double> during, after;
  };
  const Case cases[] = {
      {"a cord plugged in by the first receiver", Act::kPlug, {300, 200, 100}, {300, 200, 100, 50}},
      {"a receiver further on moved to the front", Act::kMoveRight, {300, 200, 400}, {400, 300, 200}},
      {"a receiver already fed moved to the end", Act::kMoveLeft, {300, 200, 100}, {200, 100, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *src = box(0, 0);
    // The box that acts: the first fed, or (moving one already fed) the second.
    t_object *r300 = c.act == Act::kMoveLeft ? box(300) : actbox(300);
    t_object *r200 = c.act == Act::kMoveLeft ? actbox(200) : box(200);
    t_object *r100 = box(100);
    t_object *later = box(50);
    for (t_object *d : {r100, r200, r300}) ASSERT_EQ(connect(src, 0, d, 0), 0);
    g_act = [&, act = c.act] {
      if (act == Act::kPlug)
        connect(src, 0, later, 0);
      else if (act == Act::kMoveRight)
        send("moveboxes", {S("patching_rect"), L(300), L(0), O(r100)});
      else
        send("moveboxes", {S("patching_rect"), L(-250), L(0), O(r300)});
    };
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), c.during);
    outlet_reclaim();  // the main tick's step
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), c.after);
    g_act = nullptr;
    for (t_object *b : {src, r300, r200, r100, later}) object_free(b);
  }
  // A send through a single connection goes on from no node: a cord plugged in by the only receiver
  // is sorted at once, and the next send has the receivers in order without waiting for the tick.
  {
    t_object *src = box(0, 0);
    t_object *only = actbox(300);
    t_object *later = box(50);
    ASSERT_EQ(connect(src, 0, only, 0), 0);
    g_act = [&] { connect(src, 0, later, 0); };
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), (std::vector<double>{300}));
    received().clear();
    fire(src);
    EXPECT_EQ(order_of_x(), (std::vector<double>{300, 50}));
    for (t_object *b : {src, only, later}) object_free(b);
  }
  // A sort put off goes with the sending box when the box goes before the tick.
  t_object *src = box(0, 0);
  t_object *r = actbox(300), *other = box(100);
  for (t_object *d : {other, r}) ASSERT_EQ(connect(src, 0, d, 0), 0);
  g_act = [&] { send("moveboxes", {S("patching_rect"), L(300), L(0), O(other)}); };
  fire(src);
  object_free(src);
  outlet_reclaim();
  for (t_object *b : {r, other}) object_free(b);
}

TEST_F(ConnectOrder, Connectability) {
  t_object *a = box(0), *b = box(100);
  EXPECT_EQ(jbox_outletcanconnect(a, a, 0), 0);                    // never to itself
  EXPECT_EQ(jbox_outletcanconnect(nullptr, a, 0), 0);
  EXPECT_EQ(jbox_outletcanconnect(b, a, 0), -1);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 0), -1);
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 0, 1), 0);          // no such inlet
  EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 1, 0), 0);          // no such outlet
  jbox_sort_outlet(a, nullptr);                                    // nothing to sort
  jbox_sort_outlet(a, static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(a), 0)));  // empty
}

}  // namespace
}  // namespace apitest

namespace apitest {
namespace {

// A subpatcher's proxy inlets are ordered by the x of the boxes they feed inside it. Here the
// holding box stands for a patcher whose two proxy inlets feed the outlets of two boxes in it.
TEST_F(ConnectOrder, SubpatcherInletsFollowTheirBoxes) {
  t_object *holder = box(0, 200);
  t_object *sub = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(sub, nullptr);
  t_object *saved = patcher;
  patcher = sub;  // the "inlet boxes" live in the subpatcher
  t_object *left = box(50), *right = box(100);
  patcher = saved;
  auto outlet_of = [](t_object *b) { return jbox_getoutlet(reinterpret_cast<t_jbox *>(b), 0); };
  // Made right to left as the kernel links inlets at the head: the chain is [to right, to left].
  t_inlet *toleft = static_cast<t_inlet *>(inlet4(sub, outlet_of(left), nullptr, nullptr));
  t_inlet *toright = static_cast<t_inlet *>(inlet4(sub, outlet_of(right), nullptr, nullptr));
  ASSERT_EQ(sub->o_inlet, toright);
  t_jbox *h = reinterpret_cast<t_jbox *>(holder);
  t_object *ownobject = h->b_firstin;
  t_inlet *owninlets = h->b_ob.o_inlet;
  h->b_firstin = sub;

  jbox_inlet(holder, toleft);  // the left one moves to the front
  EXPECT_EQ(sub->o_inlet, toleft);
  EXPECT_EQ(sub->o_inlet->i_next, toright);
  EXPECT_EQ(jbox_numinlets(h), 3);  // the patcher's own and its two proxies
  // Moving the left box past the right one puts its inlet last.
  const t_rect far{300, 0, 40, 20};
  jbox_set_patching_rect(left, &far);
  jbox_moveinlet(holder, toleft);
  EXPECT_EQ(sub->o_inlet, toright);
  EXPECT_EQ(sub->o_inlet->i_next, toleft);
  jbox_moveinlet(holder, nullptr);  // nothing

  h->b_firstin = ownobject;
  h->b_ob.o_inlet = owninlets;
  object_free(toleft);
  object_free(toright);
  object_free(sub);
}

}  // namespace
}  // namespace apitest
