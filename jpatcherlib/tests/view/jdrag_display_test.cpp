// Real drags in a window on the display: a press on a box whose drag starts a toolkit drag from a
// drag object, moved over the view or over another box and released there, through the window's
// peer. The patcher's drop messages are handed to a receiver of the test; a box class of the test
// offers the standard box actions. The drop menu is answered through the menu seam.
#include <string>
#include <vector>

#include "view/drag_testclass.h"
#include "view/peer_fixture.h"
#include "yol/jdrag.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_component.h"
#include "test_box.h"

namespace {

using namespace dragtest;
using clicktest::settle;
using juce::ModifierKeys;

// A box that offers the standard box actions for the message "read" and logs those applied.
struct DropBox {
  t_jbox b;
};
void *dropbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<DropBox>(class_findbyname(gensym("box"), s), 0, argc, argv);
  if (!x) return nullptr;
  jbox_ready(&x->b);
  return x;
}
void dropbox_free(DropBox *x) { jbox_free(&x->b); }
t_atom_long dropbox_acceptsdrag(DropBox *x, t_jdrag *drag, t_object *) {
  jdrag_box_add(drag, &x->b.b_ob, gensym("read"));
  return 1;
}
void dropbox_dragdrop(DropBox *x, t_jdrag *drag, t_object *view, void *, t_atom_long px, t_atom_long py) {
  events().push_back("box dragdrop");
  jdrag_process_drop(drag, &x->b.b_ob, view, gensym("dropaction"), static_cast<double>(px),
                     static_cast<double>(py));
}
template <const char *Name>
void dropbox_action(DropBox *, t_jdrag *, t_atom_long index, t_object *, t_symbol *message) {
  events().push_back(std::string(Name) + " " + std::to_string(index) + " " + message->s_name);
}
constexpr char kMessage[] = "drag_jbox_message", kConnect[] = "drag_jbox_connect";
void dropbox_register() {
  if (class_findbyname(gensym("box"), gensym("droptestbox"))) return;
  t_class *c = class_new("droptestbox", yol_method(dropbox_new), yol_method(dropbox_free), sizeof(DropBox),
                         nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(dropbox_acceptsdrag), "acceptsdrag", A_CANT, 0);
  class_addmethod(c, yol_method(dropbox_dragdrop), "dragdrop", A_CANT, 0);
  class_addmethod(c, yol_method(dropbox_action<kMessage>), kMessage, A_CANT, 0);
  class_addmethod(c, yol_method(dropbox_action<kConnect>), kConnect, A_CANT, 0);
  class_register(gensym("box"), c);
}

// The patcher's drop messages go to this receiver.
Receiver *s_receiver_for_patcher = nullptr;
t_atom_long patcher_acceptsdrag(t_object *, t_jdrag *drag, t_object *view) {
  return reinterpret_cast<t_ptr_int>(
      object_method(s_receiver_for_patcher, gensym("acceptsdrag"), drag, view));
}
void *patcher_dragenter(t_object *, t_jdrag *drag, t_object *view, void *source, t_atom_long x,
                        t_atom_long y) {
  return object_method(s_receiver_for_patcher, gensym("dragenter"), drag, view, source,
                       reinterpret_cast<void *>(static_cast<t_ptr_int>(x)),
                       reinterpret_cast<void *>(static_cast<t_ptr_int>(y)));
}
void *patcher_dragdrop(t_object *, t_jdrag *drag, t_object *view, void *source, t_atom_long x,
                       t_atom_long y) {
  return object_method(s_receiver_for_patcher, gensym("dragdrop"), drag, view, source,
                       reinterpret_cast<void *>(static_cast<t_ptr_int>(x)),
                       reinterpret_cast<void *>(static_cast<t_ptr_int>(y)));
}

// The component the dragged item shows in.
juce::Component *s_source_component = nullptr;
void *source_component(t_object *) { return s_source_component; }

class DragDisplay : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    jdrag_initclass();
    register_classes();
    dropbox_register();
    events().clear();
    mark_hint();
    jpatcher_setmessage("acceptsdrag", yol_method(patcher_acceptsdrag));
    jpatcher_setmessage("dragenter", yol_method(patcher_dragenter));
    jpatcher_setmessage("dragdrop", yol_method(patcher_dragdrop));
  }
  void TearDown() override {
    jpatcher_setmessage("acceptsdrag", nullptr);
    jpatcher_setmessage("dragenter", nullptr);
    jpatcher_setmessage("dragdrop", nullptr);
    jpopupmenu_setshower(nullptr);
    option(false);
    PeerFixture::TearDown();
  }

  // Presses the source box, drags from it (the drag starts on its first drag message) to the
  // canvas point with `keys` held and releases there.
  void dragTo(t_object *source, t_jdrag *d, double x, double y, int keys) {
    s_source_component = component(source);
    bool started = false;
    clicktest::recorder().onMessage = [&](const clicktest::Message &m) {
      if (m.selector != "mousedrag" || started) return;
      started = true;
      jdrag_start(d, &view->ob);
    };
    press(40, 35);
    drag(46, 40);
    clicktest::recorder().onMessage = nullptr;
    ASSERT_TRUE(started);
    hold(keys);
    drag((40 + x) / 2, (35 + y) / 2);
    drag(x, y);
    drag(x + 1, y);
    moved = hint();  // the Clue window while the drag moves; the drop may clear it
    send(at(x + 1, y), ModifierKeys(keys));
    // The drag image fades out before the next drag may start.
    for (int i = 0; i < 100 && view->component->isDragAndDropActive(); ++i) settle(20);
  }
  Hint moved;
  std::vector<std::string> applied() const {
    std::vector<std::string> a;
    for (const std::string &e : events())
      if (e.rfind("act_", 0) == 0 || e.rfind("drag_jbox", 0) == 0) a.push_back(e);
    return a;
  }
};

TEST_F(DragDisplay, DropOnTheViewAppliesTheActionOptionChooses) {
  struct Case {
    std::vector<std::string> actions;
    bool option;
    int choose;
    std::string hintText;
    std::vector<std::string> applied;
    // The dragged item is the source box itself, without a component function: its component is
    // found through the view.
    bool boxItem = false;
  };
  const std::string many = "Multiple actions possible, menu will appear when item dropped";
  const Case cases[] = {
      {{"a", "b", "c"}, true, 3, many, {"act_c 0 c"}},
      {{"a", "b", "c"}, true, 0, many, {}},
      {{"a", "b"}, true, 0, "Do b with %s", {"act_b 0 b"}},
      {{"a"}, true, 0, "Do a with %s", {"act_a 0 a"}},
      {{"a", "b", "c"}, false, 0, "Do a with %s", {"act_a 0 a"}},
      {{"a", "b"}, true, 0, "Do b with %s", {"act_b 0 b"}, true},
  };
  t_object *source = clickbox(20, 20);
  PatcherComponent &c = show(true);
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.actions.size()) + " actions, option " + std::to_string(k.option));
    events().clear();
    mark_hint();
    Receiver *r = make_receiver(k.actions);
    s_receiver_for_patcher = r;
    Item *item = make_item("sine.wav", "audiofile");
    t_jdrag *d = jdrag_new();
    if (k.boxItem)
      jdrag_addsource(d, source, nullptr);
    else
      jdrag_addsource(d, &item->ob, source_component);
    MenuSeen seen;
    seeMenus(seen, k.choose);
    dragTo(source, d, 160, 130, k.option ? ModifierKeys::altModifier : 0);
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().front(), "acceptsdrag");
    EXPECT_EQ(moved.title, k.boxItem ? "Drag item to patcher" : "Drag audiofile to patcher");
    EXPECT_EQ(moved.text, k.hintText);
    EXPECT_EQ(applied(), k.applied);
    if (k.option && k.actions.size() > 2) {
      // At the drop's screen point, which the drag holds.
      const juce::Point<int> screen = c.localPointToGlobal(at(161, 130).toInt());
      EXPECT_EQ(seen.target.getPosition(), screen);
      EXPECT_EQ(juce::Point<int>(static_cast<int>(d->d_globalx), static_cast<int>(d->d_globaly)), screen);
      EXPECT_EQ(seen.items,
                (std::vector<std::string>{"Do a with sine.wav", "Do b with sine.wav", "Do c with sine.wav"}));
    } else {
      EXPECT_EQ(seen.shown, 0);
    }
    object_free(d);
    object_free(item);
    object_free(r);
    s_receiver_for_patcher = nullptr;
  }
}

// A box in a locked patcher offers only to read the item into its object: the hint says so, and a
// drop with Option held applies it.
TEST_F(DragDisplay, DropOnABoxInALockedPatcherReadsTheItemIntoIt) {
  t_object *source = clickbox(20, 20);
  t_object *target = viewtest::box_at(patcher, "droptestbox", 140, 110, 60, 30);
  ASSERT_NE(target, nullptr);
  s_receiver_for_patcher = make_receiver({"a"});
  show(true);
  Item *item = make_item("sine.wav", "audiofile");
  t_jdrag *d = jdrag_new();
  jdrag_addsource(d, &item->ob, source_component);
  MenuSeen seen;
  seeMenus(seen, 1);
  dragTo(source, d, 160, 125, ModifierKeys::altModifier);
  EXPECT_EQ(moved.title, "Drag audiofile to droptestbox");
  EXPECT_EQ(moved.text, "Read sine.wav into this object (using message read)");
  EXPECT_EQ(applied(), (std::vector<std::string>{"drag_jbox_message 0 read"}));
  EXPECT_EQ(seen.shown, 0);
  object_free(d);
  object_free(item);
  object_free(s_receiver_for_patcher);
  s_receiver_for_patcher = nullptr;
}

}  // namespace
