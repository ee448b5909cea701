// The patcher view's commands and service methods, headless, on real views of a real patcher with
// a recording holder class (no window) and, where a test needs one, a recording owner: the owner
// asked first, the enablers of an unlocked view, tinges, the default file type, images of the view
// and of a box, the menu of the patchers above a subpatcher, inserting a box, and what goes on to
// the holder. The locked and editing roads, which need a focused box, are in the display test.
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "view/cmd_testclass.h"
#include "view/patcher_standin.h"
#include "view/patcherview_commands_fixture.h"
#include "yol/ext_sysmenu.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_target.h"
#include "yol/jpatcher_tinge.h"

namespace {

using ctltest::L;
using ctltest::O;
using ctltest::S;
using pvcmdtest::Holder;
using pvcmdtest::Owner;

class ViewCommands : public pvcmdtest::CommandsFixture {};

// ---- Commands ----------------------------------------------------------------------------------------

// The owner is asked first: its "cut" that leaves a non-zero result takes the command (nothing is
// cut), one that leaves 0 lets the view cut. A command with no entry, and none of the owner's,
// answers 0 on every road.
TEST_F(ViewCommands, TheOwnerIsAskedFirstAndACommandNobodyHandlesAnswers0) {
  struct Case {
    t_atom_long ownerLeaves;
    t_atom_long answer;
    t_atom_long boxesCut;
  } cases[] = {{5, 5, 0}, {0, 1, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.ownerLeaves);
    t_object *a = obox("+ 1", 20, 20);
    obox("+ 2", 20, 80);
    const t_atom_long boxes = nboxes(), steps = undos();
    t_object *v = make_view(/*unlocked*/ true);
    Owner *owner = make_owner(v);
    owner->cutresult = k.ownerLeaves;
    select(v, {a});
    EXPECT_EQ(command(v, "cut"), k.answer);
    EXPECT_EQ(owner->log, std::vector<std::string>{"cut"});
    EXPECT_EQ(nboxes(), boxes - k.boxesCut);
    EXPECT_EQ(undos(), steps + k.boxesCut);
    if (k.boxesCut) {
      EXPECT_EQ(undoname(), "Cut");
    }
    EXPECT_EQ(command(v, "nosuch"), 0) << "the owner has no such method";
    free_view(v);
  }
  t_object *v = make_view(true);
  EXPECT_EQ(command(v, "nosuch"), 0);
  EXPECT_EQ(updatecommand(v, "nosuch"), 0);
  // Through the class's methods: "anything" for an unknown name, "command" itself.
  t_atom rv;
  EXPECT_EQ(object_method_typed(v, gensym("nosuch"), 0, nullptr, &rv), YOL_ERR_NONE);
  EXPECT_EQ(object_method(v, gensym("command")), nullptr);
  EXPECT_EQ(object_method_typed(v, gensym("copy"), 0, nullptr, &rv), YOL_ERR_NONE);
  EXPECT_EQ(atom_getlong(&rv), 1) << "the view's own command, done";
}

// Unlocked: the copy enabler counts the selected boxes, clear needs a box or a cord, paste an old
// patcher text or a patcher dictionary on the clipboard. An owner that says it handled the question
// answers it.
TEST_F(ViewCommands, TheEnablersOfAnUnlockedView) {
  t_object *a = obox("+ 1", 20, 20), *b = obox("+ 2", 20, 80);
  t_object *ab = cord(a, 0, b, 0);
  t_object *v = make_view(true);
  for (const char *name : {"cut", "copy", "copycompressed", "dup", "clr"})
    EXPECT_EQ(updatecommand(v, name), 0) << name;
  select(v, {a, b});
  for (const char *name : {"cut", "copy", "copycompressed", "dup"}) EXPECT_EQ(updatecommand(v, name), 2) << name;
  EXPECT_NE(updatecommand(v, "clr"), 0);
  select(v, {});
  t_atom line = O(ab);
  object_attr_setvalueof(v, gensym("selectedlines"), 1, &line);
  EXPECT_NE(updatecommand(v, "clr"), 0) << "a cord alone";
  EXPECT_EQ(updatecommand(v, "copy"), 0);

  put_text("plain");
  EXPECT_EQ(updatecommand(v, "paste"), 0) << "text only";
  select(v, {a});
  command(v, "copy");
  EXPECT_NE(updatecommand(v, "paste"), 0) << "a patcher dictionary";

  Owner *owner = make_owner(v);
  owner->handles = "copy";
  owner->enable = 7;
  EXPECT_EQ(updatecommand(v, "copy"), 7);
  EXPECT_NE(updatecommand(v, "paste"), 0) << "not handled by the owner: the view's";
}

// ---- Tinges, targets ------------------------------------------------------------------------------------

TEST_F(ViewCommands, TingeFindsTheBoxesTheAtomsNameAndAnswersAKeptOnesHandle) {
  t_object *a = obox("+ 1", 40, 30);
  t_object *v = make_view(false);
  PatcherComponent &pc = component(v);
  t_atom none[2] = {S("obj-99"), L(3)};
  EXPECT_EQ(tinge(v, 2, none, 0), nullptr);
  EXPECT_EQ(pc.getToolsLayer()->getNumChildComponents(), 0) << "nothing drawn";
  EXPECT_EQ(tinge(v, 0, none, 1), nullptr);

  // By id and by the box's object, once each: the span of the box.
  t_atom named[2] = {S(id(a).c_str()), O(jbox_get_object(a))};
  EXPECT_EQ(tinge(v, 2, named, 0), nullptr) << "not kept";
  ASSERT_EQ(pc.getToolsLayer()->getNumChildComponents(), 1);
  auto *t = dynamic_cast<TingeComponent *>(pc.getToolsLayer()->getChildComponent(0));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isWaiting()) << "fades by itself";
  double x, y, w, h;
  t->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y}), std::vector<double>({36, 26}));

  void *kept = tinge(v, 1, named, 1);
  ASSERT_NE(kept, nullptr);
  TingeComponent *k = TingeComponent::fromHandle(kept);
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->isWaiting());
  object_method(v, gensym("fadetinge"), kept);
  EXPECT_TRUE(k->isFading());
  object_method(v, gensym("fadetinge"), nullptr);
  // The handle of a tinge that went reaches no later one.
  delete k;
  TingeComponent *later = TingeComponent::fromHandle(tinge(v, 1, named, 1));
  ASSERT_NE(later, nullptr);
  object_method(v, gensym("fadetinge"), kept);
  EXPECT_FALSE(later->isFading());

  object_method(v, gensym("showtarget"), 1, 60, 70);
  EXPECT_NE(PaletteTargetComponent::getTarget(pc), nullptr);
  object_method(v, gensym("showtarget"), 0, 0, 0);
  EXPECT_EQ(PaletteTargetComponent::getTarget(pc), nullptr);
}

// ---- The default file type ----------------------------------------------------------------------------

TEST_F(ViewCommands, TheDefaultFileTypeIsJSONWithTheSuffixOfTheKindOfFile) {
  struct Case {
    const char *file;
    bool converted;
    const char *ext;
  } cases[] = {{"", false, ".yolpat"},
               {"a.help", false, ".yolpat"},
               {"a.pat", true, ".yolpat"},
               {"a.help", true, ".yolhelp"}};
  t_object *v = make_view(false);
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.file) + (k.converted ? " converted" : ""));
    jp()->p_converted = k.converted ? 1 : 0;
    jp()->p_sourcefilename = k.converted ? gensym(k.file) : nullptr;
    jp()->p_filename = gensym(k.file);
    char ext[64] = "";
    EXPECT_EQ(object_method(v, gensym("getdefext"), ext), nullptr);
    EXPECT_STREQ(ext, k.ext);
  }
  jp()->p_converted = 0;
  short count = 0;
  t_fourcc *types = nullptr, type = 0;
  EXPECT_EQ(object_method(v, gensym("gettypelist"), &count, &types), nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], YOL_FOURCC('J', 'S', 'O', 'N'));
  sysmem_freeptr(types);
  EXPECT_EQ(object_method(v, gensym("getdeftype"), &type), nullptr);
  EXPECT_EQ(type, YOL_FOURCC('J', 'S', 'O', 'N'));
  EXPECT_EQ(answer(object_method(v, gensym("gettypelist"), nullptr, &types)), -1);
  EXPECT_EQ(answer(object_method(v, gensym("getdefext"), nullptr)), -1);
  EXPECT_EQ(answer(object_method(v, gensym("getdeftype"), nullptr)), -1);
  // An owner's hooks answer instead.
  Owner *owner = make_owner(v);
  char ext[64] = "";
  EXPECT_EQ(answer(object_method(v, gensym("getdefext"), ext)), 0);
  EXPECT_STREQ(ext, ".owner");
  EXPECT_EQ(owner->log, std::vector<std::string>{"getdefext"});
}

// ---- Images ---------------------------------------------------------------------------------------------

// The images come at the zoom asked for and leave the zoom as it was; the box image also leaves the
// scroll position and the selection, and so do its failures (no box component, no rectangle).
TEST_F(ViewCommands, ImagesRestoreZoomScrollAndSelectionEvenWhenTheyFail) {
  t_object *a = obox("+ 1", 40, 30), *b = obox("+ 2", 400, 300);
  obox("+ 3", 1500, 1200);  // something to scroll to
  t_object *v = make_view(true);
  PatcherComponent &pc = component(v);
  pc.ZoomTo(1.5);
  pc.getViewport().setViewPosition(30, 20);
  select(v, {a, b});
  const juce::Point<int> scrolled = pc.getViewport().getViewPosition();
  auto unchanged = [&](const char *what) {
    EXPECT_DOUBLE_EQ(pc.getZoomFactor(), 1.5) << what;
    EXPECT_EQ(pc.getViewport().getViewPosition(), scrolled) << what;
    EXPECT_EQ(selected(v), (std::vector<t_object *>{a, b})) << what;
  };
  t_rect r{40, 30, 100, 50};
  auto *image = static_cast<t_jsurface *>(object_method(v, gensym("getimage"), &r));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(image), 100);
  EXPECT_EQ(jgraphics_image_surface_get_height(image), 50);
  jgraphics_surface_destroy(image);
  unchanged("getimage");
  image = static_cast<t_jsurface *>(getzoomedimage(v, r, 2.0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(image), 200);
  jgraphics_surface_destroy(image);
  unchanged("getzoomedimage");
  // A zoom beyond the view's range is brought into it (4 to 1/16); one that is no zoom gets no
  // image but an error.
  struct Zoomed {
    double zoom;
    int width;
  };
  for (const Zoomed &k : {Zoomed{50.0, 400}, Zoomed{1e300, 400}, Zoomed{0.001, 6}}) {
    SCOPED_TRACE(k.zoom);
    image = static_cast<t_jsurface *>(getzoomedimage(v, r, k.zoom));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(image), k.width);
    jgraphics_surface_destroy(image);
    unchanged("getzoomedimage out of range");
  }
  for (double zoom : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(zoom);
    yoltest::ConsoleCapture posted;
    EXPECT_EQ(getzoomedimage(v, r, zoom), nullptr);
    EXPECT_EQ(posted.count(POST_KIND_ERROR), 1u);
    EXPECT_TRUE(posted.contains("getzoomedimage")) << posted.last();
    unchanged("getzoomedimage without a zoom");
  }

  t_rect box = rect(a);
  image = static_cast<t_jsurface *>(object_method(v, gensym("getboximage"), a, &box));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(image), static_cast<int>(box.width * 4));
  EXPECT_EQ(jgraphics_image_surface_get_height(image), static_cast<int>(box.height * 4));
  // No selection marks on it: the box's own pixels only (its frame is not the selection colour).
  jgraphics_surface_destroy(image);
  unchanged("getboximage");
  EXPECT_EQ(object_method(v, gensym("getboximage"), v, &box), nullptr) << "no box component";
  unchanged("getboximage without a box component");
  EXPECT_EQ(object_method(v, gensym("getboximage"), a, nullptr), nullptr);
  unchanged("getboximage without a rectangle");
}

// ---- The menu of the patchers above ---------------------------------------------------------------------

TEST_F(ViewCommands, TheHierarchyMenuListsThePatchersAboveTopFirst) {
  t_object *top = p;
  object_attr_setsym(top, gensym("title"), gensym("[[top"));  // no name: the window title
  t_object *mid = subpatcher(top, "p middle", 20, 20);
  t_object *low = subpatcher(mid, "p [low", 20, 20);
  t_object *topview = make_view(false, top);
  pvcmdtest::Popup popup;
  object_method(topview, gensym("atbclick"), 300, 10);
  EXPECT_EQ(popup.shown, 0) << "a top-level patcher has none";

  t_object *v = make_view(false, low);
  holder(v)->rect = {100, 50, 400, 300};
  popup.choose = 1;
  object_method(v, gensym("atbclick"), 300, 10);
  ASSERT_EQ(popup.shown, 1);
  EXPECT_EQ(popup.id, 1266);
  EXPECT_EQ(popup.items, (std::vector<std::string>{"top", "middle", "low"})) << "the leading [ go";
  EXPECT_EQ(popup.top, 50);
  EXPECT_EQ(popup.left, 300 + 100 - 15);
  EXPECT_EQ(popup.preselected, 1);
  EXPECT_EQ(popup.leftover, 0) << "the menu is deleted and disposed of";
  EXPECT_GE(jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(top)), 1) << "\"vis\" to the top patcher";
  // The last item is the view's own patcher: it opens its file again (it has none: nothing).
  popup.choose = 3;
  const t_atom_long views = jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(low));
  object_method(v, gensym("atbclick"), 300, 10);
  EXPECT_EQ(jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(low)), views);
  // A view freed while its menu is open takes its choice with it.
  popup.choose = 1;
  popup.during = [&] { free_view(v); };
  const t_atom_long top_views = jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(top));
  object_method(v, gensym("atbclick"), 300, 10);
  EXPECT_EQ(jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(top)), top_views);
}

// ---- Inserting a box ------------------------------------------------------------------------------------

// One undoable "Insert Object" with the flags 81: brought to the front, selected in an unlocked view
// and moved into the visible canvas.
TEST_F(ViewCommands, InsertingABoxIsOneUndoStepThatSelectsItInView) {
  t_object *first = obox("+ 1", 20, 20);
  cmdtest::cmdbox_register();
  t_object *v = make_view(true);
  t_rect r{5000, 4000, 80, 40};
  const t_atom_long before = undos();
  patcherview_insertobjwithrect(v, gensym("cmdtestbox"), &r, nullptr);
  ASSERT_EQ(nboxes(), 2);
  t_object *made = front();
  EXPECT_NE(made, first);
  EXPECT_EQ(object_classname(made), gensym("cmdtestbox"));
  EXPECT_EQ(rect(made).width, 80);
  EXPECT_EQ(undos(), before + 1);
  EXPECT_EQ(undoname(), "Insert Object");
  const t_rect at = rect(made);
  double vis[4];
  object_attr_getdouble_array(v, gensym("visiblecanvasrect"), 4, vis);
  EXPECT_LT(at.x, vis[0] + vis[2]) << "moved into view";
  EXPECT_LT(at.y, vis[1] + vis[3]);
  EXPECT_EQ(selected(v), std::vector<t_object *>{made});
  jpatchercontroller_undo(c);
  EXPECT_EQ(nboxes(), 1);
  // Not a view: nothing.
  patcherview_insertobjwithrect(p, gensym("comment"), &r, nullptr);
  EXPECT_EQ(nboxes(), 1);
}

// ---- The holder -----------------------------------------------------------------------------------------

TEST_F(ViewCommands, WindowMessagesGoToTheHolder) {
  t_object *v = make_view(false);
  Holder *h = holder(v);
  t_atom exec[2] = {S("exec"), L(1)};
  object_method(v, gensym("window"), p, 2, exec);
  object_method(v, gensym("window"), p, 0, exec);  // no atoms: nothing
  object_method(v, gensym("savewindow"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(2));
  object_method(v, gensym("fullscreen"), reinterpret_cast<void *>(1), nullptr);
  object_method(v, gensym("topmost"), nullptr, nullptr);
  object_method(v, gensym("wclose"));
  EXPECT_EQ(h->log, (std::vector<std::string>{"window exec recreating 0", "savewindow 1 2", "fullscreen 1 0",
                                              "topmost 0 0", "close"}));
  EXPECT_EQ(object_method(v, gensym("getsyswind")), h->syswind);
  EXPECT_EQ(object_method(v, gensym("getwind")), &h->ob);
  EXPECT_EQ(object_method(v, gensym("getholder")), &h->ob);
  PatcherComponent *pc = nullptr;
  object_method(v, gensym("patchercomponent"), &pc);
  EXPECT_EQ(pc, &component(v));
  EXPECT_EQ(object_method(v, gensym("getcomponent")), static_cast<juce::Component *>(pc)) << "without a frame";
}

}  // namespace
