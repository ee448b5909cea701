// Copy, paste and the placement of new boxes: the cascade, pasting at a point, duplicates, what each
// paste does to the view, moving clear of other boxes, and clipboard texts that paste nothing.
#include <algorithm>
#include <functional>

#include "controller_fixture.h"
#include "files/path_internal.h"
#include "temp_tree.h"

namespace ctltest {
namespace {

// Runs the controller's copy, paste and duplicate calls on a live patcher and reads the outcome
// back from box rects, the undo stack and the calls a recording view has logged. Most tests fill
// the clipboard with copy(), take a snapshot with all(), paste, and hand the snapshot to
// added_since() to find the new boxes. The snapshot has to come after the last box made by hand
// and before the paste, or the difference is wrong. Tests that look at selection, scrolling or the
// visible area need use_view() first; the others paste without a view.
class Paste : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // The expected positions below build on this corner: one cascade step of 15 puts a copy of a
    // at 25, 25.
    a = obox("+ 5", 10, 10);
  }
  // A nonzero compressed asks for the packed clipboard text. The controller's result is handed on,
  // 0 meaning success, so that callers can assert it.
  t_atom_long copy(std::vector<t_object *> boxes, t_atom_long compressed = 0) {
    std::vector<t_atom> av;
    for (t_object *o : boxes) av.push_back(O(o));
    return jpatchercontroller_copyboxes(c, static_cast<t_atom_long>(av.size()), av.data(), compressed);
  }
  // The boxes made since the patcher had n boxes (they are the front-most after a paste).
  std::vector<t_object *> added_since(const std::vector<t_object *> &before) const {
    // Boxes are compared by pointer and come out in box list order, which runs from back to front.
    std::vector<t_object *> v;
    for (t_atom_long i = 0; i < nboxes(); ++i)
      if (std::find(before.begin(), before.end(), nth(i)) == before.end()) v.push_back(nth(i));
    return v;
  }
  std::vector<t_object *> all() const {
    std::vector<t_object *> v;
    for (t_atom_long i = 0; i < nboxes(); ++i) v.push_back(nth(i));
    return v;
  }
  t_rect span(const std::vector<t_object *> &boxes) {
    std::vector<t_atom> av;
    for (t_object *o : boxes) av.push_back(O(o));
    t_rect r{};
    // The view may be null here, since a test can ask for a span without having called use_view().
    jpatcher_boxspan(p, view ? &view->ob : nullptr, static_cast<t_atom_long>(av.size()), av.data(), &r);
    return r;
  }
  t_object *a = nullptr;
};

TEST_F(Paste, RepeatedPastesCascadeAndANewCopyStartsAgain) {
  use_view();
  ASSERT_EQ(copy({a}), 0);
  // The cascade grows from paste to paste while the clipboard stays the same: the source at 10
  // gives copies at 25, 40 and 55.
  for (double step : {15, 30, 45}) {
    const std::vector<t_object *> before = all();
    ASSERT_EQ(jpatchercontroller_paste(c), 0);
    std::vector<t_object *> made = added_since(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(rect(made[0]).x, 10 + step);
    EXPECT_EQ(rect(made[0]).y, 10 + step);
    EXPECT_EQ(front(), made[0]);
  }
  // Copying again resets the cascade, so the next copy lands at 25 and not at 70.
  ASSERT_EQ(copy({a}), 0);
  const std::vector<t_object *> before = all();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  EXPECT_EQ(rect(added_since(before)[0]).x, 25);
  // Starts at 1, 1 so that reading 0 shows the call really wrote the value.
  double offset[2] = {1, 1};
  jpatcher_getoffset(p, offset);
  EXPECT_EQ(offset[0], 0);  // the patcher's paste offset is put back
}

TEST_F(Paste, PastedBoxesOutsideTheVisibleCanvasMoveIntoIt) {
  // The visible part starts at 1000, 2000, so the source at 10, 10 and its cascaded copy would
  // both be out of sight.
  use_view(1000, 2000, 400, 300);
  ASSERT_EQ(copy({a}), 0);
  std::vector<t_object *> before = all();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  t_object *made = added_since(before)[0];
  EXPECT_EQ(rect(made).x, 1000 + 15);  // the visible corner plus the cascade
  EXPECT_EQ(rect(made).y, 2000 + 15);
  EXPECT_EQ(undoname(), "Paste");
  ASSERT_EQ(jpatchercontroller_undo(c), 0);  // one step takes back the paste and the move
  EXPECT_EQ(nboxes(), 1);
  // A cascade grown past the visible width less 50 starts again at 15.
  object_free(view);
  use_view(0, 0, 400, 300);
  // Moves the source far outside the new 400 by 300 view, so that the paste is again placed from
  // the visible corner.
  t_rect far = {5000, 5000, 60, 22};
  jbox_set_patching_rect(a, &far);
  ASSERT_EQ(copy({a}), 0);
  // Must follow copy(), which resets the cascade. 340 is still below the limit of 400 - 50 = 350,
  // but the next step makes 355, so the paste falls back to 15.
  ctl()->c_cascadex = 340;
  before = all();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  made = added_since(before)[0];
  EXPECT_EQ(rect(made).x, 15);
}

TEST_F(Paste, PasteAtAPointPutsTheGroupThere) {
  use_view();
  t_object *b = obox("* 2", 60, 90);
  cord(a, 0, b, 0);
  ASSERT_EQ(copy({a, b}), 0);
  const std::vector<t_object *> before = all();
  ASSERT_EQ(jpatchercontroller_pasteat(c, 300, 200), 0);
  const std::vector<t_object *> made = added_since(before);
  ASSERT_EQ(made.size(), 2u);
  // The point applies to the corner of the whole group, which is 10, 10 before the paste, and not
  // to each box. The check is therefore made on the common span.
  const t_rect r = span(made);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 200);
  EXPECT_EQ(ncords(), 2);  // the copy of the cord joins the copies
  // The paste at a point must not leave the offset switched off for later pastes.
  EXPECT_EQ(ctl()->c_disableoffset, 0);
}

TEST_F(Paste, DuplicatesAppearDownAndRightSelectedInFrontClipboardUntouched) {
  use_view();
  t_object *b = obox("* 2", 60, 90);
  // Known text on the clipboard shows that duplicating does not go through it.
  put_text("keep me");
  t_atom av[2] = {O(a), O(b)};
  const std::vector<t_object *> before = all();
  ASSERT_EQ(jpatchercontroller_duplicateboxes(c, 2, av), 0);
  const std::vector<t_object *> made = added_since(before);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(undoname(), "Duplicate");
  EXPECT_EQ(clip_text(), "keep me");
  // The front of the stacking order is the end of the box list: with four boxes the two copies
  // must hold indexes 2 and 3.
  for (t_object *m : made) EXPECT_EQ(linklist_objptr2index(jp()->p_boxes, m) >= nboxes() - 2, true);
  std::vector<double> xs;
  for (t_object *m : made) xs.push_back(rect(m).x);
  // Sorted because the order of the two copies does not matter here: 10 + 15 = 25 and 60 + 15 =
  // 75.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{25, 75}));
  ASSERT_EQ(view->of("selectedboxes").size(), 1u);
  EXPECT_EQ(view->of("selectedboxes")[0].objects.size(), 2u);
  EXPECT_TRUE(view->of("scrollviewtoshow").empty());  // 17: front and selected only
}

// The placement flags each paste passes, as the view and the stacking order show them.
TEST_F(Paste, EachPasteCallPlacesItsOwnWay) {
  struct Case {
    const char *name;
    // Takes the source box because the replacing call needs it; the other two ignore the argument.
    std::function<t_atom_long(t_object *)> paste;
    bool selected, scrolled, front, moved_into_view;
  } const cases[] = {
      {"paste (83)", [&](t_object *) { return jpatchercontroller_paste(c); }, true, true, true, true},
      {"paste at a point (23)", [&](t_object *) { return jpatchercontroller_pasteat(c, 3000, 3000); }, true,
       true, true, false},
      {"paste replace (18)",
       [&](t_object *b) {
         t_atom bb = O(b);
         return jpatchercontroller_pastereplaceboxes(c, 1, &bb);
       },
       true, true, false, false},
  };
  for (const Case &k : cases) {
    // Each row starts from a fresh patcher. The view is detached from the controller before it is
    // freed, so the controller is not left holding a dead pointer. The base SetUp() is called, not
    // the one of this class, so a is not made again and must not be used in this test.
    jpatchercontroller_setpatcherview(c, nullptr);
    if (view) object_free(view);
    view = nullptr;
    object_free(p);
    ControllerFixture::SetUp();
    obox("t b", 100, 100);
    t_object *b = obox("* 2", 2000, 2000);  // behind the other box, outside the visible canvas
    copy({b});
    use_view(0, 0, 800, 600);
    ASSERT_EQ(k.paste(b), 0) << k.name;
    EXPECT_EQ(!view->of("selectedboxes").empty(), k.selected) << k.name;
    // Stops the test before the next line indexes an empty log.
    ASSERT_FALSE(view->of("selectedboxes").empty()) << k.name;
    const std::vector<t_object *> made = view->of("selectedboxes")[0].objects;  // the new boxes
    ASSERT_EQ(made.size(), 1u) << k.name;
    EXPECT_EQ(!view->of("scrollviewtoshow").empty(), k.scrolled) << k.name;
    // The source lies behind the other box, so a replacement that is not brought to front must not
    // end up as the front box.
    EXPECT_EQ(front() == made[0], k.front) << k.name;
    // The view is 800 wide and the unmoved positions are 2000 and beyond, so an x below 800 means
    // the box was moved into view.
    EXPECT_EQ(rect(made[0]).x < 800, k.moved_into_view) << k.name;
  }
}

TEST_F(Paste, UndoRemovesExactlyThePastedBoxesRedoScrollsWithoutBringingToFront) {
  use_view();
  ASSERT_EQ(copy({a}), 0);
  const std::string before = saved();
  const std::vector<t_object *> old = all();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  t_object *made = added_since(old)[0];
  // Kept as text because the undo below removes the box, after which made must not be used.
  const std::string pasted_id = id(made);
  // Sent straight to the patcher, so no undo step is recorded and the next undo still takes back
  // the paste. The temporary vector lives until the end of the statement, long enough for the
  // call.
  typedmess(p, gensym("sendtoback"), 1, std::vector<t_atom>{O(made)}.data());  // not through the controller
  const std::string sent_back = saved();
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(all(), old);
  // Forgets what the first paste logged, so that the scroll counted below comes from the redo.
  view->log->clear();
  ASSERT_EQ(jpatchercontroller_redo(c), 0);
  EXPECT_EQ(saved(), sent_back);  // at the back still: not brought to front
  EXPECT_EQ(id(nth(0)), pasted_id);
  EXPECT_EQ(view->of("scrollviewtoshow").size(), 1u);
}

TEST_F(Paste, MovingClearGivesUpBeyondFiveHundred) {
  struct Case {
    const char *name;
    int wall;  // boxes of 60 side by side, from x 100
    // The new box wants x 100. One box in the way ends at 160 and a gap of 3 gives 163. Ten boxes
    // reach to 700, which is more than 500 away, so the new box stays at 100 on top of them.
    double expected_x;
  } const cases[] = {{"no box in the way", 0, 100}, {"one box", 1, 163}, {"a wall of 600", 10, 100}};
  for (const Case &k : cases) {
    jpatchercontroller_setpatcherview(c, nullptr);
    object_free(p);
    ControllerFixture::SetUp();
    for (int i = 0; i < k.wall; ++i) obox("t b", 100 + 60 * i, 100);
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
    dictionary_appendstring(inner, gensym("text"), "+ 1");
    t_atom r[4] = {F(100), F(100), F(60), F(22)};
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    // No placement flag but the moving clear is passed, so nothing else can shift the box.
    t_object *box = jpatchercontroller_createobject(c, inner, JPATCHERCONTROLLER_CLEAR);
    ASSERT_NE(box, nullptr) << k.name;
    EXPECT_EQ(rect(box).x, k.expected_x) << k.name;
  }
}

TEST_F(Paste, AnAutoEditedNewBoxOpensForTypingUnselected) {
  use_view();
  // Holds for one box: the next createobject uses it up, as the check for 0 below shows.
  jpatchercontroller_setautoeditnextbox(c);
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
  t_atom r[4] = {F(50), F(50), F(60), F(22)};
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  t_object *box =
      jpatchercontroller_createobject(c, inner, JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SELECT);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(view->of("begineditbox").size(), 1u);
  EXPECT_EQ(view->of("begineditbox")[0].objects[0], box);
  // Selection was asked for by flag, but opening the box for typing takes its place.
  EXPECT_TRUE(view->of("selectedboxes").empty());
  EXPECT_EQ(ctl()->c_autoeditnextbox, 0);
  EXPECT_EQ(undoname(), "Insert Object");
  // The pending prototype name and position go to the next new boxes only.
  jpatchercontroller_setprotoname(c, gensym("fancy"));
  // Overrides the 50, 50 in the dictionary, because the call below passes the position flag.
  jpatchercontroller_setposition(c, t_pt{222, 111});
  inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  box = jpatchercontroller_createobject(c, inner, JPATCHERCONTROLLER_PROTONAME | JPATCHERCONTROLLER_POSITION);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(reinterpret_cast<t_jbox *>(box)->b_prototypename, gensym("fancy"));
  EXPECT_EQ(rect(box).x, 222);
  EXPECT_EQ(rect(box).y, 111);
  EXPECT_EQ(ctl()->c_protoname, nullptr);
}

TEST_F(Paste, CompressedCopiesPasteAndCountNoBoxes) {
  ASSERT_EQ(copy({a}, 1), 0);
  EXPECT_EQ(
      compression_istextcompressedjson(clip_text().c_str(), static_cast<t_atom_long>(clip_text().size())), 1);
  // The packed text does not give away how many boxes it holds, so the count is 0 although the
  // paste makes one.
  EXPECT_EQ(clip("objectcount"), 0);
  const std::vector<t_object *> before = all();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  EXPECT_EQ(added_since(before).size(), 1u);
  // Old patcher text pastes as well.
  put_text("#P newex 10 300 50 196617 * 3;\r#P newex 10 350 50 196617 - 3;\r#P connect 0 0 1 0;\r");
  const t_atom_long n = nboxes();
  ASSERT_EQ(jpatchercontroller_paste(c), 0);
  EXPECT_EQ(nboxes(), n + 2);
  EXPECT_EQ(undoname(), "Paste");
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(nboxes(), n);
}

TEST_F(Paste, DamagedClipboardTextsPasteNothing) {
  copy({a});
  // Damaged texts are cut from real copies, so that a row fails for its damage and not for some
  // other difference.
  const std::string good = clip_text();
  copy({a}, 1);
  const std::string packed = clip_text();
  // The payload starts after the first carriage return; the rows below count their offsets from
  // here.
  const size_t body = packed.find('\r') + 1;
  struct Case {
    const char *name;
    std::string text;
  } const cases[] = {
      {"malformed JSON", good.substr(0, good.size() / 2)},
      {"JSON with a stray brace", "{ \"boxes\" : [ } ]"},
      {"damaged compressed payload", packed.substr(0, body + 20) + "zzzzzzzzzz" + packed.substr(body + 30)},
      {"cut-off compressed text", packed.substr(0, packed.size() / 2)},
      {"compressed payload without a count",
       packed.substr(0, body) + "." + packed.substr(packed.find('.', body) + 1)},
      {"old patcher text that builds nothing", "#P nonsense 1 2 3;"},
      {"neither kind", "just words"},
  };
  jpatchercontroller_undo(c);  // a redo step to keep
  const std::string before = saved();
  const t_atom_long u = undos(), r = redos();
  for (const Case &k : cases) {
    put_text(k.text);
    // Cleared per row, so that an error counted below belongs to this paste.
    console.clear();
    EXPECT_NE(jpatchercontroller_paste(c), 0) << k.name;
    EXPECT_EQ(saved(), before) << k.name;
    EXPECT_EQ(undos(), u) << k.name;
    EXPECT_EQ(redos(), r) << k.name;
    EXPECT_EQ(clip_text(), k.text) << k.name;
    // A paste that fails halfway must not leave its transaction open, or later edits would be
    // swallowed by it.
    EXPECT_EQ(transactions(), 0) << k.name;
    // Plain words are not a broken patcher text, so this row does not require a posted error.
    if (std::string(k.name) != "neither kind") {
      EXPECT_GT(console.count(POST_KIND_ERROR), 0u) << k.name;
    }
  }
}

TEST_F(Paste, AFileIsPastedAtAPoint) {
  use_view();
  yoltest::TempTree tree("yolpaste");
  t_dictionary *file = dictionary_new();
  copy({a});
  // Takes the copied boxes as a dictionary, to be wrapped under "patcher" as in a patcher file.
  t_dictionary *boxes = nullptr;
  clip("todictionary", &boxes);
  ASSERT_NE(boxes, nullptr);
  dictionary_appenddictionary(file, gensym("patcher"), reinterpret_cast<t_object *>(boxes));
  tree.file("piece.yolpat", "");
  t_fsref ref;
  ASSERT_EQ(fsref_fromnative(&ref, tree.at().c_str()), 0);
  const short folder = path_fromfsref(&ref);
  ASSERT_EQ(dictionary_write(file, "piece.yolpat", folder), 0);
  // Frees the boxes dictionary too, which belongs to file since it was appended.
  object_free(file);
  char name[YOL_PATH_CHARS];
  ASSERT_EQ(path_topathname(folder, "piece.yolpat", name), 0);
  const std::vector<t_object *> before = all();
  EXPECT_EQ(jpatchercontroller_pastefileat(c, name, 400, 300), 0);
  const std::vector<t_object *> made = added_since(before);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(rect(made[0]).x, 400);
  EXPECT_EQ(rect(made[0]).y, 300);
  // A missing file counts as success and adds nothing: the total stays at a and the one pasted
  // box.
  EXPECT_EQ(jpatchercontroller_pastefileat(c, "no-such-file.yolpat", 0, 0), 0);
  EXPECT_EQ(nboxes(), 2);
}

}  // namespace
}  // namespace ctltest
