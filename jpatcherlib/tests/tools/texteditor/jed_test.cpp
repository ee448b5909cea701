// The text editor window without a display: its text in encodings and the dirty mark, the find,
// files opened and saved (and refused past the size limit), the clipboard, the commands, the
// rectangles, the close question, the owner's hooks, the font and the frame's layout.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/binfile_internal.h"
#include "patcher_fixture.h"
#include "reference_image.h"
#include "temp_tree.h"
#include "clipboard/compression_internal.h"
#include "tools/texteditor/jed_internal.h"
#include "view/findframe_support.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_filetype.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jclipboard.h"
#include "yol/jed.h"
#include "yol/jfontpanel.h"
#include "yol/jgraphics.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using findframetest::settle;

// The text comes back as UTF-8, so expected values are written as bytes: an "é" compares as C3 A9.
// Positions and lengths asked of the editor count characters instead, where the same "é" is one.
std::string text_of(t_jed *x) { return x->editor->getText().toStdString(); }
juce::Range<int> selection_of(t_jed *x) { return x->editor->getHighlightedRegion(); }

// Binary mode keeps the line ends as they are on disk, which the save tests compare. A file that
// cannot be opened gives an empty string, just as an empty file does; the owner test relies on
// that to show that nothing was written.
std::string file_bytes(const std::string &path) {
  std::string out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}
// Binary mode again, so a lone return reaches the disk unchanged, and the length comes from the
// string, so a zero byte inside it is written too. A path that cannot be opened is passed over
// without a word; the test then fails at its first look at the file.
void write_bytes(const std::string &path, const std::string &bytes) {
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The folder of a native path as a path id, and the file's name.
short folder_of(const std::string &native, std::string &name) {
  short path = 0;
  char buf[YOL_PATH_CHARS] = "";
  // EXPECT rather than ASSERT: GoogleTest's fatal assertions return without a value and so cannot
  // stand in a function that returns the path id. A failure is reported here and the test runs on.
  EXPECT_EQ(path_frompathname(native.c_str(), &path, buf), 0) << native;
  name = buf;
  return path;
}

// The fixture owns the windows recorded in made_, through make() or adopt(), and frees them after
// the test body. A test that frees a recorded window itself has to take it out of made_ first, or
// TearDown would free it a second time.
class Jed : public findframetest::WithGui<patchertest::PatcherFixture> {
 protected:
  // A static of the same name hides the base's instead of overriding it, so the base's set-up has
  // to be called by name or it would not run.
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();  // the preferences live on it
    WithGui::SetUpTestSuite();
  }
  // The windows go first, then settle() delivers what their end left queued, so that no message
  // spills into the next test. The line view's threshold is put back last; with 0 the short texts
  // of these tests stay in the word-wrapping editor.
  void TearDown() override {
    for (t_jed *x : made_) object_free(x);
    made_.clear();
    settle();
    jedtest::set_line_view_chars(0);
  }
  // The flags go to jed_new as given, 1 unless a test says otherwise. A null result is returned
  // but not recorded, so the test's own ASSERT reports it and TearDown has nothing to skip.
  t_jed *make(t_object *owner = nullptr, t_atom_long flags = 1) {
    t_jed *x = jed_new(owner, flags);
    if (x) made_.push_back(x);
    return x;
  }
  // A window the code under test made (found as the newest registered jed) is freed at the end.
  void adopt(t_jed *x) {
    // Null is accepted, so a test can adopt what newest() gives before it asserts that a window
    // was made at all: a failing assertion then leaves no window behind. A window may be recorded
    // once, since TearDown frees each entry.
    if (x) made_.push_back(x);
  }
  // Types into the editor as the user does and lets the notifications arrive.
  static void type(t_jed *x, const juce::String &text) {
    x->editor->insertTextAtCaret(text);
    settle();
  }
  // The answer lands in rv and is dropped, so a command is judged by its effect on the text, the
  // selection, the clipboard or the owner's log.
  static void command(t_jed *x, const char *name) {
    t_atom rv;
    object_method_typed(&x->ob, gensym(name), 0, nullptr, &rv);
  }
  static t_atom_long enabled(t_jed *x, const char *name) {
    // The answer to "updatecommand" is a number carried in the returned pointer: 1 for enabled, 0
    // for disabled. The handled flag has to be there for the call but is not looked at here.
    t_atom_long handled = 0;
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        object_method(&x->ob, gensym("updatecommand"), gensym(name), &handled)));
  }
  // The length is size(), without the terminating zero. The clipboard object lives just for this
  // call, while the text it set stays: clipboard_text() and the paste command read it through
  // objects of their own.
  static void clipboard_put(const std::string &text) {
    auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    object_method(cb, gensym("setdata"), reinterpret_cast<void *>(static_cast<t_ptr_int>(text.size())),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), text.c_str());
    object_free(cb);
  }
  static std::string clipboard_text() {
    auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    t_handle h = sysmem_newhandle(0);
    object_method(cb, gensym("getdata"), h, reinterpret_cast<void *>(static_cast<t_ptr_int>(1)));
    // The handle starts with no bytes and "getdata" sizes it, which may move its memory, so both
    // *h and the size are read after the call. The loop below cuts zero bytes off the end, so that
    // "two" compares equal whether or not a terminator was counted.
    std::string s(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    object_free(cb);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
  }

  // In the order they were recorded, so the last entry is the newest window: that is why tests
  // which free their latest window themselves use pop_back().
  std::vector<t_jed *> made_;
};

// ---- Text, encodings and the dirty mark ----

TEST_F(Jed, SettingTextKeepsTheWindowCleanAndTypingMarksItDirty) {
  t_jed *x = make();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filepath")), gensym("")) << "never saved";
  EXPECT_EQ(object_method(&x->ob, gensym("settext"), "one\ntwo", gensym("utf-8")), nullptr);
  // Change notifications arrive as messages, so the dirty mark is checked after they are
  // delivered; checked earlier, it could read 0 and still be set a moment later.
  settle();
  EXPECT_EQ(text_of(x), "one\ntwo");
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 0);
  // Position 3 lies between "one" and the line feed, so the typed "!" ends the first line.
  x->editor->setCaretPosition(3);
  type(x, "!");
  EXPECT_EQ(text_of(x), "one!\ntwo");
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 1);

  // Cleared by hand, so that the 1 found below can come from "inserttext" alone.
  object_attr_setchar(&x->ob, gensym("dirty"), 0);
  x->editor->moveCaretToEnd();
  EXPECT_EQ(object_method(&x->ob, gensym("inserttext"), " three", gensym("utf-8")), nullptr);
  settle();
  EXPECT_EQ(text_of(x), "one!\ntwo three");
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 1) << "inserting is an edit";

  // A null text is refused with -1, carried in the returned pointer, and the window keeps what it
  // showed. Success is null, as in the calls above.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(&x->ob, gensym("settext"), nullptr, nullptr)), -1);
  EXPECT_EQ(text_of(x), "one!\ntwo three");
}

TEST_F(Jed, TextInOtherEncodingsIsShownConverted) {
  // Without an encoding the window looks at the bytes: valid UTF-8 is taken as such, other text as
  // Mac Roman, where 8E is "é". Naming utf-8 does not force it, since bytes that fail the check
  // are read as Mac Roman too. E0 8B 9F shows why the check is strict: decoded loosely it gives
  // U+02DF, which would be saved again as the two bytes CB 9F.
  struct Case {
    const char *what, *bytes, *encoding, *shown;
  } const cases[] = {
      {"valid UTF-8 chooses utf-8", "caf\xC3\xA9", nullptr, "caf\xC3\xA9"},
      {"other high bytes choose Mac Roman", "caf\x8E", nullptr, "caf\xC3\xA9"},
      {"named Mac Roman", "\xA5 item", "macroman", "\xE2\x80\xA2 item"},
      {"named Latin 1", "na\xEFve", "iso-8859-1", "na\xC3\xAFve"},
      {"bytes that are not UTF-8 never pass as UTF-8", "caf\x8E", "utf-8", "caf\xC3\xA9"},
      // Shown as they are, they would be saved as other bytes than the file's.
      {"a longer form than a character's shortest is no UTF-8", "\xE0\x8B\x9F", nullptr,
       "\xE2\x80\xA1\xC3\xA3\xC3\xBC"},
      {"nor is a surrogate", "\xED\xA0\x80", "utf-8", "\xC3\x8C\xE2\x80\xA0\xC3\x84"},
  };
  t_jed *x = make();
  for (const Case &c : cases) {
    t_symbol *enc = c.encoding ? gensym(c.encoding) : nullptr;
    EXPECT_EQ(object_method(&x->ob, gensym("settext"), c.bytes, enc), nullptr) << c.what;
    EXPECT_EQ(text_of(x), c.shown) << c.what;
  }
  EXPECT_NE(object_method(&x->ob, gensym("settext"), "x", gensym("no-such-encoding")), nullptr)
      << "the converter's error";
  // Index 6 is the last row of the table, the text the loop left in the window. A row added at the
  // end has to move this index along.
  EXPECT_EQ(text_of(x), cases[6].shown) << "a failed conversion changes nothing";
}

// ---- Find ----

TEST_F(Jed, FindWrapsAroundAndIgnoresCaseInEitherView) {
  // Both views must give the same answers. The text is 21 characters long, so a threshold of 10
  // sends it to the line view, and 0 leaves it in the wrapping editor. The threshold is set before
  // the text, because the view is chosen as the text comes in.
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "line view" : "word-wrapping editor");
    jedtest::set_line_view_chars(lines ? 10 : 0);
    t_jed *x = make();
    object_method(&x->ob, gensym("settext"), "alpha Beta gamma beta", gensym("utf-8"));
    ASSERT_EQ(x->editor->showsLines(), lines);
    FindComponent *bar = x->frame->getFindComponent();
    // The words lie at alpha 0-5, Beta 6-10, gamma 11-16 and beta 17-21. The search starts at the
    // caret and skips a match that ends there when going backwards: "beta" from 21 gives 6-10, not
    // 17-21. From 10 no other match lies before, so it wraps to 17-21. A lone match such as
    // "gamma" is found again by going all the way round.
    struct Case {
      const char *what, *find, *message;
      int caret;
      juce::Range<int> selected;
    } const cases[] = {
        {"next from the start", "beta", "findnextclicked", 0, {6, 10}},
        {"next after the first", "beta", "findnextclicked", 10, {17, 21}},
        {"next wraps to the start", "BETA", "findnextclicked", 21, {6, 10}},
        {"previous steps back", "beta", "findprevclicked", 21, {6, 10}},
        {"previous wraps to the end", "beta", "findprevclicked", 10, {17, 21}},
        {"the only match again from its end", "gamma", "findnextclicked", 16, {11, 16}},
        {"the only match again backwards", "gamma", "findprevclicked", 16, {11, 16}},
        {"return in the bar is next", "alpha", "findreturnkeypressed", 3, {0, 5}},
    };
    for (const Case &c : cases) {
      bar->setFindText(c.find);
      // Placing the caret also drops the selection of the case before, so a search that does
      // nothing cannot pass on an old result.
      x->editor->setCaretPosition(c.caret);
      object_method(&x->ob, gensym(c.message));
      EXPECT_EQ(selection_of(x), c.selected) << c.what;
      // The caret ends behind the match in both directions, which lets the next search go on from
      // there.
      EXPECT_EQ(x->editor->getCaretPosition(), c.selected.getEnd()) << c.what;
    }
    // The last case left "alpha" selected; moving the caret clears that, so the empty selection
    // checked below is the outcome of the failed search.
    x->editor->setCaretPosition(2);
    bar->setFindText("delta");
    command(x, "findnext");
    EXPECT_TRUE(selection_of(x).isEmpty()) << "nothing found, nothing selected";
    bar->setFindText("alpha");
    command(x, "findprev");
    EXPECT_EQ(selection_of(x), juce::Range<int>(0, 5)) << "the command is the bar's button";
  }
}

TEST_F(Jed, TheFindBarTakesTheTopOfTheFrameWhileShown) {
  t_jed *x = make();
  x->frame->setSize(300, 200);
  EXPECT_FALSE(x->frame->getFindComponent()->isVisible());
  EXPECT_EQ(x->editor->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
  command(x, "find");
  EXPECT_TRUE(x->frame->getFindComponent()->isVisible());
  // The bar takes 26 rows of the frame's width and the editor the rest: 200 - 26 = 174.
  EXPECT_EQ(x->frame->getFindComponent()->getBounds(), juce::Rectangle<int>(0, 0, 300, 26));
  EXPECT_EQ(x->editor->getBounds(), juce::Rectangle<int>(0, 26, 300, 174));
  // No resize is sent here or for "find": showing and hiding the bar must itself lay the frame out
  // again, or the editor would keep its old bounds.
  object_method(&x->ob, gensym("finddoneclicked"));
  EXPECT_FALSE(x->frame->getFindComponent()->isVisible());
  EXPECT_EQ(x->editor->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));

  command(x, "find");
  // The key is given to the editor, not to the bar, so this covers Escape while the user is in the
  // text.
  x->editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
  settle();
  EXPECT_FALSE(x->frame->getFindComponent()->isVisible()) << "Escape in the text hides the bar";
}

// The window's content as it is seen: the find bar over the text.
TEST_F(Jed, TheFramePaintsTheFindBarOverTheText) {
  juce::LookAndFeel_V1 look;  // the program's default look
  // The look lives on this test's stack and JUCE keeps only a pointer to it. So the window is
  // freed and the default set back to null before the function ends; otherwise later components
  // would draw with a destroyed object.
  juce::LookAndFeel::setDefaultLookAndFeel(&look);
  t_jed *x = make();
  // A fixed font makes the picture independent of the default an earlier test left. The font is
  // set on the window object first, and "fontinfochanged" then makes the editor take it.
  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("DejaVu Sans"), 12, 0);
  object_method(&x->ob, gensym("fontinfochanged"));
  object_method(&x->ob, gensym("settext"), "first line\nsecond line, a little longer", nullptr);
  x->frame->setSize(240, 90);
  command(x, "find");
  x->frame->getFindComponent()->setFindText("line");
  x->editor->setCaretPosition(0);
  object_method(&x->ob, gensym("findnextclicked"));
  EXPECT_TRUE(yoltest::matches_reference(findframetest::render(*x->frame), "tools/jed_frame.png", 8));
  // A font change also becomes the default of new windows, so the picture's font is replaced again
  // before the tests that follow.
  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("Lucida Grande"), 12, 0);
  object_method(&x->ob, gensym("fontinfochanged"));
  // Taken out of the list and freed here instead of in TearDown, which runs after the look is
  // gone.
  made_.pop_back();
  object_free(x);
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// ---- Files ----

TEST_F(Jed, FilesOpenAsTextAndSaveUnderTheirName) {
  yoltest::TempTree tree("yoljed");
  write_bytes(tree.at("notes.txt"), "caf\xC3\xA9\nline two\n");
  write_bytes(tree.at("old.txt"), "caf\x8E\rend");
  std::string name;
  // Both files lie in the same folder, so one path id serves to open and save them all.
  const short folder = folder_of(tree.at("notes.txt"), name);

  jed_openfile("notes.txt", folder);
  t_jed *x = jedtest::newest();
  adopt(x);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text_of(x), "caf\xC3\xA9\nline two\n") << "UTF-8 unchanged";
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("title")), gensym("notes.txt"));
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filename")), gensym("notes.txt"));
  // The attribute holds the native path with "Root:" in front, not the bare path that the C
  // library opens.
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filepath"))->s_name, "Root:" + tree.at("notes.txt"));
  // An opened window is visible at once, and the attribute then reads FF, not 1. The cast to char
  // makes the comparison hold whether char is signed or not.
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("visible")), static_cast<char>(0xFF));
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 0);

  jed_openfile("old.txt", folder);
  t_jed *old = jedtest::newest();
  adopt(old);
  ASSERT_NE(old, x);
  // The lone return stays a return in the editor; line ends are changed when the text is saved,
  // not when it is opened.
  EXPECT_EQ(text_of(old), "caf\xC3\xA9\rend") << "Mac Roman converted";

  // Saving writes the text with line feeds and takes the new name.
  type(x, "x");
  ASSERT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 1);
  EXPECT_EQ(object_method(&x->ob, gensym("saveto"), "saved.txt", static_cast<t_ptr_int>(folder)), nullptr);
  EXPECT_EQ(file_bytes(tree.at("saved.txt")), "xcaf\xC3\xA9\nline two\n");
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("title")), gensym("saved.txt"));
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 0);
  // Saving changes both encoding and line end: the 8 bytes read as Mac Roman with a return become
  // 9 bytes of UTF-8 with a line feed, since "é" now takes two.
  object_method(&old->ob, gensym("saveto"), "old2.txt", static_cast<t_ptr_int>(folder));
  EXPECT_EQ(file_bytes(tree.at("old2.txt")), "caf\xC3\xA9\nend") << "native line breaks";
}

TEST_F(Jed, FilesThatCannotBeReadOrWrittenAreReported) {
  // A low limit lets small files show the refusal, with one file just past it and one exactly at
  // it. It counts for the whole process, so it is lifted with 0 further down, before the save
  // part.
  jedtest::set_max_text_bytes(1000);
  yoltest::TempTree tree("yoljed");
  write_bytes(tree.at("big.txt"), std::string(1001, 'a'));
  write_bytes(tree.at("limit.txt"), std::string(1000, 'b'));
  std::string name;
  const short folder = folder_of(tree.at("big.txt"), name);
  // Each insert is a message of its own, written out as "word;" and a return, 6 bytes. The 300 of
  // them make the 1800 bytes named in the errors below: the size that counts is that of the text
  // shown, not of the binary form.
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  for (int i = 0; i < 300; ++i) {
    t_atom a;
    atom_setsym(&a, gensym("word"));
    binbuf_insert(b, nullptr, 1, &a);
  }
  ASSERT_EQ(binbuf_write(b, "big.ylb", folder, 1), 0);
  console.clear();

  // newest() gives null only while no window is open, so up to the size checks this test must
  // leave none behind.
  jed_openfile("missing.txt", folder);
  EXPECT_EQ(jedtest::newest(), nullptr);
  ASSERT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
  // rfind with start 0 tests for a prefix. The error number after it is left open, since it comes
  // from the file system.
  EXPECT_EQ(console.texts(POST_KIND_ERROR)[0].rfind("missing.txt: can't open, error ", 0), 0u);

  // A file with a zero byte shows the text before it, untitled, so that saving cannot cut the file.
  write_bytes(tree.at("zero.txt"), std::string("ab\0cd", 5));
  console.clear();
  jed_openfile("zero.txt", folder);
  adopt(jedtest::newest());
  ASSERT_NE(jedtest::newest(), nullptr);
  EXPECT_EQ(text_of(jedtest::newest()), "ab");
  EXPECT_EQ(object_attr_getsym(&jedtest::newest()->ob, gensym("filename")), gensym(""));
  EXPECT_EQ(std::string(object_attr_getsym(&jedtest::newest()->ob, gensym("title"))->s_name).rfind("Untitled", 0), 0u);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>{
                "zero.txt: the file holds a zero byte: the text shown stops there and is not saved over the file"});
  // Freed right away, because the checks that follow take a null newest() as proof that no window
  // was opened.
  made_.pop_back();
  object_free(jedtest::newest());

  // A binary patcher that does not read: the reader's reason, then the window's.
  write_bytes(tree.at("bad.ylb"), "not a binary patcher");
  console.clear();
  jed_openfile("bad.ylb", folder);
  EXPECT_EQ(jedtest::newest(), nullptr);
  ASSERT_FALSE(console.texts(POST_KIND_ERROR).empty());
  EXPECT_EQ(console.texts(POST_KIND_ERROR).back().rfind("bad.ylb: read failed error ", 0), 0u);

  console.clear();
  // A global flag, raised around this single call: limit.txt is refused while it is set and opens
  // normally further down.
  g_yol_no_unlock = 1;  // a file read from a collective whose patchers stay locked
  jed_openfile("limit.txt", folder);
  g_yol_no_unlock = 0;
  EXPECT_EQ(jedtest::newest(), nullptr);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), std::vector<std::string>{"limit.txt: file is protected"});

  console.clear();
  // The limit holds on each of the three ways in: a text file, a binary patcher's file and a
  // binbuf in memory. Each posts one line, with the name it was opened by, or the function's name
  // where there is no file.
  jed_openfile("big.txt", folder);
  EXPECT_EQ(jedtest::newest(), nullptr) << "past the limit no window opens";
  jed_openfile("big.ylb", folder);
  EXPECT_EQ(jedtest::newest(), nullptr);
  jed_binbuf(b);
  EXPECT_EQ(jedtest::newest(), nullptr);
  // The binbuf still belongs to the caller after jed_binbuf, here where it was refused and in the
  // next test where it was shown.
  freeobject(reinterpret_cast<t_object *>(b));
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"big.txt: can't open, the text is too large (1001 bytes; at most 1000)",
                                      "big.ylb: can't open, the text is too large (1800 bytes; at most 1000)",
                                      "jed_binbuf: can't open, the text is too large (1800 bytes; at most 1000)"}));

  console.clear();
  // The limit is inclusive: 1000 bytes open and post nothing, 1001 are refused.
  jed_openfile("limit.txt", folder);
  adopt(jedtest::newest());
  ASSERT_NE(jedtest::newest(), nullptr) << "at the limit it opens";
  EXPECT_EQ(jedtest::newest()->editor->getTotalNumChars(), 1000);
  EXPECT_TRUE(console.texts().empty());
  jedtest::set_max_text_bytes(0);

  // A file that cannot be made is reported as a failure: the window keeps its name and stays dirty,
  // so that closing it still asks.
  t_jed *x = make();
  object_method(&x->ob, gensym("settext"), "text", nullptr);
  object_attr_setsym(&x->ob, gensym("title"), gensym("Untitled9"));
  // Set by hand, together with the title, so that a save which wrongly counted as done would show
  // in both.
  object_attr_setchar(&x->ob, gensym("dirty"), 1);
  // The parent folder does not exist, so creating the file fails. The name is a full native path,
  // passed with path id 0.
  const std::string bad = tree.at("no/such/folder.txt");
  console.clear();
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(&x->ob, gensym("saveto"), bad.c_str(), static_cast<t_ptr_int>(0))),
            -1);
  ASSERT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
  EXPECT_EQ(console.texts(POST_KIND_ERROR)[0].rfind(bad + ": error ", 0), 0u);
  EXPECT_NE(console.texts(POST_KIND_ERROR)[0].find(" creating file"), std::string::npos);
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("title")), gensym("Untitled9"));
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filename")), gensym(""));
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 1);
  // The start value -1 is none of the answers, so the 0 below must have been written by the
  // window. Had the failed save cleared the dirty mark, the text could be lost without a question.
  t_int16 answer = -1;
  object_method(&x->ob, gensym("okclose"), "Save?", &answer);
  EXPECT_EQ(answer, 0) << "closing still asks";
}

TEST_F(Jed, BinaryPatchersShowTheirMessageText) {
  yoltest::TempTree tree("yoljed");
  std::string name;
  // The folder is what is wanted; the name that comes with it is not used.
  const short folder = folder_of(tree.file("x"), name);
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  t_atom a[2];
  atom_setsym(a, gensym("hello"));
  atom_setlong(a + 1, 3);
  // One insert is one message, which the window shows as its atoms with spaces between, a
  // semicolon and a return: "hello 3;\r".
  binbuf_insert(b, nullptr, 2, a);
  // The same content goes into both files, so the differences below come from the extension alone.
  ASSERT_EQ(binbuf_write(b, "patch.ylb", folder, 1), 0);
  ASSERT_EQ(binbuf_write(b, "patch.pat", folder, 1), 0);
  freeobject(reinterpret_cast<t_object *>(b));

  // Only a binary patcher: untitled and nameless, so saving asks for a name.
  jed_openfile("patch.ylb", folder);
  t_jed *x = jedtest::newest();
  adopt(x);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text_of(x), "hello 3;\r");
  EXPECT_EQ(std::string(object_attr_getsym(&x->ob, gensym("title"))->s_name).rfind("Untitled", 0), 0u);
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filename")), gensym(""));
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("filepath")), gensym(""));

  // A name that a text file may have keeps its name.
  jed_openfile("patch.pat", folder);
  t_jed *y = jedtest::newest();
  adopt(y);
  ASSERT_NE(y, x);
  EXPECT_EQ(object_attr_getsym(&y->ob, gensym("title")), gensym("patch.pat"));
  EXPECT_EQ(object_attr_getsym(&y->ob, gensym("filename")), gensym("patch.pat"));

  // A binbuf handed over directly.
  b = static_cast<t_binbuf *>(binbuf_new());
  binbuf_insert(b, nullptr, 2, a);
  jed_binbuf(b);
  // Freed before the text is read: the window must hold a text of its own and not point into the
  // binbuf.
  freeobject(reinterpret_cast<t_object *>(b));
  t_jed *z = jedtest::newest();
  adopt(z);
  ASSERT_NE(z, y);
  EXPECT_EQ(text_of(z), "hello 3;\r");
}

// ---- The clipboard and the commands ----

TEST_F(Jed, TheClipboardCommandsWorkOnTheSelectionInEitherView) {
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "line view" : "word-wrapping editor");
    jedtest::set_line_view_chars(lines ? 10 : 0);
    t_jed *x = make();
    object_method(&x->ob, gensym("settext"), "one two three", nullptr);
    ASSERT_EQ(x->editor->showsLines(), lines);
    for (const char *c : {"cut", "copy", "clr"}) EXPECT_EQ(enabled(x, c), 0) << c << " without a selection";
    EXPECT_EQ(enabled(x, "selectall"), 1);
    EXPECT_EQ(enabled(x, "undo"), 0);
    // Characters 4 to 7 are "two"; the region 0 to 4 used for the cut is "one " with its space,
    // which is why the paste at the end gives "two threeone ".
    x->editor->setHighlightedRegion({4, 7});
    for (const char *c : {"cut", "copy", "clr"}) EXPECT_EQ(enabled(x, c), 1) << c;
    command(x, "copy");
    EXPECT_EQ(clipboard_text(), "two");
    x->editor->setHighlightedRegion({0, 4});
    command(x, "cut");
    settle();
    EXPECT_EQ(text_of(x), "two three");
    EXPECT_EQ(clipboard_text(), "one ");
    EXPECT_EQ(enabled(x, "paste"), 1);
    x->editor->moveCaretToEnd();
    command(x, "paste");
    EXPECT_EQ(text_of(x), "two threeone ");
    command(x, "selectall");
    command(x, "clr");
    settle();
    EXPECT_EQ(text_of(x), "");

    // Undo takes the edits back one at a time, redo does them again; redo is offered while an
    // undone edit is left to redo.
    EXPECT_EQ(enabled(x, "undo"), 1);
    // Edits alone leave nothing to redo; the checks below follow this flag through two undos and
    // two redos, until it is 0 again.
    EXPECT_EQ(enabled(x, "redo"), 0);
    command(x, "undo");
    settle();
    EXPECT_EQ(text_of(x), "two threeone ");
    command(x, "undo");  // the step before (the editor decides how edits made together group)
    settle();
    // How far this undo goes depends on how the editor groups the cut and the paste, so the test
    // asks just that the text changed.
    const std::string before = text_of(x);
    EXPECT_NE(before, "two threeone ");
    EXPECT_EQ(enabled(x, "redo"), 1);
    command(x, "redo");
    settle();
    EXPECT_EQ(text_of(x), "two threeone ");
    EXPECT_EQ(enabled(x, "redo"), 1);
    command(x, "redo");
    settle();
    EXPECT_EQ(text_of(x), "");
    EXPECT_EQ(enabled(x, "redo"), 0) << "nothing left to redo";
    // One more undo and redo from the end of the history has to land on the same empty text, which
    // shows that the redo count kept by the window stays in step with the editor's own history.
    command(x, "undo");
    command(x, "redo");
    settle();
    EXPECT_EQ(text_of(x), "");
    type(x, "new");
    EXPECT_EQ(enabled(x, "redo"), 0) << "typing ends the redo";

    // The keys share the clipboard with the commands.
    x->editor->selectAll();
    // keyPressed is called directly, so no keyboard focus is needed. JUCE's commandModifier is
    // Ctrl or Cmd, whichever the platform uses.
    x->editor->keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(clipboard_text(), "new");
    x->editor->moveCaretToEnd();
    x->editor->keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(text_of(x), "newnew");
  }
}

// A text past the word-wrapping editor's size moves to the line view as it comes: set whole, it is
// the undo baseline; inserted, it is an edit that one undo takes back, with the text around it and
// the selection it replaced carried over. The view keeps the text's line ends of every kind, its
// keys insert what the wrapping editor's insert, and it shows the window's font size and face.
TEST_F(Jed, ALongTextMovesToTheLineViewKeepingItsTextAndItsEdits) {
  // With a threshold of 20 the 11 characters of "hello world" stay in the wrapping editor, and the
  // insert below takes the text past it.
  jedtest::set_line_view_chars(20);
  t_jed *x = make();
  object_method(&x->ob, gensym("settext"), "hello world", nullptr);
  settle();
  EXPECT_FALSE(x->editor->showsLines());
  // "world" is selected, so the 20 inserted characters replace it: 6 + 20 = 26 is both the new
  // length and the caret's place. The undo has to bring the replaced word back, too.
  x->editor->setHighlightedRegion({6, 11});
  EXPECT_EQ(object_method(&x->ob, gensym("inserttext"), "there, a longer text", gensym("utf-8")), nullptr);
  settle();
  ASSERT_TRUE(x->editor->showsLines());
  EXPECT_EQ(text_of(x), "hello there, a longer text");
  EXPECT_EQ(x->editor->getCaretPosition(), 26);
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("dirty")), 1) << "inserting is an edit";
  command(x, "undo");
  EXPECT_EQ(text_of(x), "hello world");
  EXPECT_EQ(enabled(x, "undo"), 0) << "what came before the move is not undone";

  // Line feed, return and the pair of both in one text: the line view has to hand each back as it
  // came, or saving and comparing would see changes the user did not make.
  const std::string mixed = "first\r\nsecond\rthird\n\tfourth line\n";
  object_method(&x->ob, gensym("settext"), mixed.c_str(), nullptr);
  EXPECT_EQ(text_of(x), mixed);
  EXPECT_EQ(enabled(x, "undo"), 0) << "a text set whole is the baseline";
  // From inside "first", Return adds a plain line feed, though the line around it ends in a return
  // and line feed, and Tab adds a tab character, not spaces.
  x->editor->setCaretPosition(2);
  for (int key : {juce::KeyPress::returnKey, juce::KeyPress::tabKey}) x->editor->keyPressed(juce::KeyPress(key));
  // After the two keys, position 7 is before the return and 8 falls between the return and the
  // line feed. The expected text has the tab before both, so the caret is moved to the end of the
  // line and the pair is not split.
  x->editor->setCaretPosition(8);  // before the line end: white space, where Tab still inserts
  x->editor->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
  EXPECT_EQ(text_of(x), "fi\n\trst\t\r\nsecond\rthird\n\tfourth line\n");
  command(x, "find");
  x->editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
  EXPECT_FALSE(x->frame->getFindComponent()->isVisible()) << "Escape in the text hides the bar";

  // A paste with the wrapping editor's key moves the text on from inside that editor.
  t_jed *y = make();
  object_method(&y->ob, gensym("settext"), "ab", nullptr);
  clipboard_put("pasted, and long enough");
  y->editor->moveCaretToEnd();
  // The text passes the threshold (2 + 23 characters) while the wrapping editor is still handling
  // this key, so that editor must not be destroyed before its own call has returned.
  y->editor->keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
  EXPECT_TRUE(y->editor->showsLines());
  EXPECT_EQ(text_of(y), "abpasted, and long enough");
  command(y, "undo");
  EXPECT_EQ(text_of(y), "ab") << "one undo takes the paste that moved the text back";
  command(y, "redo");
  EXPECT_EQ(text_of(y), "abpasted, and long enough");
  // A short text set now does not take the window back to the wrapping editor; the insert below
  // goes into the line view that is already there.
  object_method(&y->ob, gensym("settext"), "ab", nullptr);
  y->editor->setCaretPosition(1);
  object_method(&y->ob, gensym("inserttext"), "pasted, and long enough", gensym("utf-8"));
  EXPECT_EQ(text_of(y), "apasted, and long enoughb") << "into the line view already shown";
  // The same insert in a new window crosses the threshold instead. The result must be the same, so
  // the caret position 1 has to survive the change of view.
  t_jed *z = make();
  object_method(&z->ob, gensym("settext"), "ab", nullptr);
  z->editor->setCaretPosition(1);
  object_method(&z->ob, gensym("inserttext"), "pasted, and long enough", gensym("utf-8"));
  EXPECT_EQ(text_of(z), "apasted, and long enoughb") << "at the caret carried over";

  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("Arial"), 17, 1);
  object_method(&x->ob, gensym("fontinfochanged"));
  EXPECT_EQ(x->editor->getFont().getTypefaceName(), "Arial") << "the window's font";
  // The line view keeps its columns by using a monospaced face, and takes size and boldness from
  // the window's font; getFont() above still reports the font that was chosen. The cast to
  // CodeEditorComponent is valid because x has been in the line view since the first insert.
  const juce::Font shown = static_cast<juce::CodeEditorComponent &>(x->editor->shown()).getFont();
  EXPECT_EQ(shown.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
  EXPECT_TRUE(shown.isBold());
  EXPECT_FLOAT_EQ(shown.getHeight(), static_cast<float>(17 * jgraphics_getfontscale()));
  // Undoes the effect on the default font, as the picture test does.
  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("Lucida Grande"), 12, 0);
  object_method(&x->ob, gensym("fontinfochanged"));
}

// The line view as it is seen: the lines at the top, the found word selected, no line numbers.
TEST_F(Jed, TheLineViewPaintsItsFirstLinesAndTheSelection) {
  juce::LookAndFeel_V1 look;  // the program's default look
  juce::LookAndFeel::setDefaultLookAndFeel(&look);
  jedtest::set_line_view_chars(20);
  t_jed *x = make();
  object_method(&x->ob, gensym("settext"), "first line\nsecond line, a little longer\nthird", nullptr);
  ASSERT_TRUE(x->editor->showsLines());
  x->frame->setSize(240, 70);
  x->frame->getFindComponent()->setFindText("second");
  x->editor->setCaretPosition(0);
  // The search selects "second", characters 11 to 17 at the start of the second line, and the
  // short frame still shows the first line above it.
  object_method(&x->ob, gensym("findnextclicked"));
  settle();  // the view lays its lines out again when the toolkit's messages arrive
  EXPECT_TRUE(yoltest::matches_reference(findframetest::render(*x->frame), "tools/jed_lines.png", 8));
  // As in the other picture test, the window goes before the look it was drawn with.
  made_.pop_back();
  object_free(x);
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(Jed, PastingCompressedPatcherTextInsertsItsJson) {
  const std::string json = "{ \"boxes\" : [ ] }";
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.c_str(), static_cast<t_atom_long>(json.size()), h), 0);
  // The handle is read as a C string, so this relies on the compressed text ending in a zero byte.
  clipboard_put(*h);
  sysmem_freehandle(h);
  t_jed *x = make();
  command(x, "paste");
  EXPECT_EQ(text_of(x), json);

  // Text past the limit is refused, the editor unchanged.
  jedtest::set_max_text_bytes(5);
  clipboard_put("123456");
  command(x, "paste");
  jedtest::set_max_text_bytes(0);
  EXPECT_EQ(text_of(x), json);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>{"paste: the text is too large (6 bytes; at most 5)"});

  // Compressed text that does not expand (no count, or more than the limit) pastes nothing, posted:
  // never its marker lines in place of what it holds.
  console.clear();
  // Both markers are in place, but the line between them holds no count, so the paste must
  // recognise compressed text and still find it unusable.
  clipboard_put(std::string(JCLIPBOARD_BEGIN_MARKER) + "\r.abc\r" + JCLIPBOARD_END_MARKER + "\r");
  command(x, "paste");
  h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.c_str(), static_cast<t_atom_long>(json.size()), h), 0);
  clipboard_put(*h);
  sysmem_freehandle(h);
  // Lowered after the text was compressed, because the same limit also refuses to compress. It is
  // separate from the window's own text limit used above.
  compressiontest::set_limit(10);
  command(x, "paste");
  compressiontest::set_limit(0);
  EXPECT_EQ(text_of(x), json);
  // One line for each failed paste. The second is posted by the compression code, and the paste
  // adds none of its own to it, so the user reads the reason once.
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"paste: the compressed patcher text could not be expanded",
                                      "patcher text of more than 10 bytes is not compressed or expanded"}));

  // A new document from text on the clipboard: an untitled window holding it.
  clipboard_put("just words");
  auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  // The answer would be a patcher; plain text gives null although a window was opened, so that
  // window has to be looked up through newest().
  EXPECT_EQ(object_method(cb, gensym("newfrom")), nullptr) << "no patcher";
  object_free(cb);
  t_jed *y = jedtest::newest();
  adopt(y);
  ASSERT_NE(y, x);
  EXPECT_EQ(text_of(y), "just words");
  EXPECT_EQ(std::string(object_attr_getsym(&y->ob, gensym("title"))->s_name).rfind("Untitled", 0), 0u);
}

// ---- Rectangles, the close question and the owner ----

// An owner that records what it hears and may answer the hooks; it frees the editor it holds in its
// own free method.
struct Owner {
  // Has to stay the first member: the object system passes the object's address, and the functions
  // below take it as an Owner.
  t_object ob;
  // Belongs to the test, not to the owner. It must outlive the owner and its editors, since a
  // freed editor still writes its "edclose" here.
  std::vector<std::string> *log;
  t_atom_long answer;  // of "getrect", "edsave", "okclose", the commands
  t_jed *editor;
};
void owner_free(Owner *o) {
  // The editor sends "edclose" back to this owner while the owner is being freed, so the log
  // pointer must still be usable at this point.
  if (o->editor) object_free(o->editor);
}
// The text is taken by the length given and not by a terminator, so the log shows exactly what was
// handed over.
void owner_edclose(Owner *o, t_handle h, t_ptr_int length) {
  o->log->push_back("edclose " + std::string(*h, static_cast<size_t>(length)));
}
// Nonzero means that the owner has saved the text and the window writes no file; 0 leaves the
// saving to the window.
t_atom_long owner_edsave(Owner *o, t_handle h, t_atom_long length, const char *name, short) {
  o->log->push_back("edsave " + std::string(name) + " " + std::string(*h, static_cast<size_t>(length)));
  return o->answer;
}
// The rectangle is filled in just when the answer is nonzero; with 0 the window uses the one it
// has stored.
t_atom_long owner_getrect(Owner *o, t_object *, t_rect *r) {
  if (o->answer) *r = t_rect{1, 2, 3, 4};
  return o->answer;
}
t_atom_long owner_setrect(Owner *o, t_object *, t_rect *r) {
  o->log->push_back("setrect " + std::to_string(int(r->x)) + " " + std::to_string(int(r->width)));
  return o->answer;
}
// With an answer of 0 the result stays as the window set it, so an owner can listen without
// changing the decision.
void owner_okclose(Owner *o, char *, t_int16 *result) {
  if (o->answer) *result = 4;
}
// The return value says that the message was received; whether the command was handled stands in
// rv, where a nonzero long keeps the window from acting.
t_yol_err owner_selectall(Owner *o, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  o->log->push_back("selectall");
  atom_setlong(rv, o->answer);
  return YOL_ERR_NONE;
}
// "getdefext": its own extension, read from its own record.
t_atom_long owner_getdefext(Owner *o, char *ext) {
  // The entry goes through the owner's own log pointer, so it is right only if the hook was called
  // with the owner and not with the editor as its first argument.
  o->log->push_back("getdefext");
  std::strcpy(ext, ".own");
  return 0;
}
void *owner_updatecommand(Owner *o, t_symbol *s, t_atom_long *handled) {
  // A null answer alone is ambiguous. With handled set it means "disabled", without it the owner
  // has no opinion and the window decides.
  if (s == gensym("find")) {
    *handled = 1;
    return nullptr;  // the owner disables find
  }
  (void)o;
  return nullptr;
}
Owner *new_owner(std::vector<std::string> *log, t_atom_long answer) {
  // The class outlives the test that first asks for it, so it is looked up before it is made and
  // registered a second time.
  t_class *c = class_findbyname(CLASS_NOBOX, gensym("jedtestowner"));
  if (!c) {
    c = class_new("jedtestowner", nullptr, yol_method(owner_free), sizeof(Owner), nullptr, 0, 0);
    class_addmethod(c, yol_method(owner_edclose), "edclose", A_CANT, 0);
    class_addmethod(c, yol_method(owner_edsave), "edsave", A_CANT, 0);
    class_addmethod(c, yol_method(owner_getrect), "getrect", A_CANT, 0);
    class_addmethod(c, yol_method(owner_setrect), "setrect", A_CANT, 0);
    class_addmethod(c, yol_method(owner_okclose), "okclose", A_CANT, 0);
    class_addmethod(c, yol_method(owner_selectall), "selectall", A_GIMMEBACK, 0);
    class_addmethod(c, yol_method(owner_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, yol_method(owner_getdefext), "getdefext", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
  }
  // The memory is cast to Owner without running a constructor, so the struct holds plain members
  // and each one beyond the object itself is set here. An unset editor pointer would be freed by
  // owner_free.
  auto *o = static_cast<Owner *>(object_alloc(c));
  o->log = log;
  o->answer = answer;
  o->editor = nullptr;
  return o;
}

TEST_F(Jed, RectanglesGoThroughTheOwnerAndTheWindow) {
  // Filled with -1 first, so that an attribute which writes nothing is seen and not mistaken for a
  // zero rectangle.
  auto rect = [](t_jed *x, const char *attr) {
    double r[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(&x->ob, gensym(attr), 4, r);
    return std::vector<double>(r, r + 4);
  };
  const double r[4] = {10, 20, 300, 200};
  t_jed *x = make();
  EXPECT_EQ(rect(x, "rect"), (std::vector<double>{0, 0, 640, 480}));
  t_atom three[3];
  // A list of the wrong length must be refused whole: the checks after it would show a 5 in any
  // place that had been stored.
  for (t_atom &a : three) atom_setfloat(&a, 5);
  EXPECT_NE(object_attr_setvalueof(&x->ob, gensym("rect"), 3, three), 0) << "three numbers are refused";
  EXPECT_NE(object_attr_setvalueof(&x->ob, gensym("windowrect"), 3, three), 0);
  EXPECT_EQ(rect(x, "rect"), (std::vector<double>{0, 0, 640, 480}));
  EXPECT_EQ(rect(x, "windowrect"), (std::vector<double>{0, 0, 640, 480}));

  std::vector<std::string> log;
  Owner *o = new_owner(&log, 1);
  t_jed *y = make(&o->ob);
  EXPECT_EQ(rect(y, "rect"), (std::vector<double>{1, 2, 3, 4})) << "the owner answers";
  EXPECT_EQ(rect(y, "windowrect"), (std::vector<double>{1, 2, 3, 4}));
  // The owner's hook answers 1 here, yet the window stores the rectangle as well. That shows
  // below, once the answer is 0 and "getrect" no longer covers the stored one.
  object_attr_setdouble_array(&y->ob, gensym("rect"), 4, const_cast<double *>(r));
  EXPECT_EQ(log, std::vector<std::string>{"setrect 10 300"});
  o->answer = 0;
  EXPECT_EQ(rect(y, "rect"), (std::vector<double>{10, 20, 300, 200})) << "the owner took it: also stored";
  // Freed inside the test, editor first: the editor reports to an owner whose log is a local
  // variable, gone by the time TearDown runs.
  made_.pop_back();
  object_free(y);
  object_free(o);
}

TEST_F(Jed, TheCloseQuestion) {
  auto ask = [](t_jed *x) {
    t_int16 result = -1;
    object_method(&x->ob, gensym("okclose"), "Save?", &result);
    return result;
  };
  t_jed *x = make();
  object_attr_setchar(&x->ob, gensym("dirty"), 1);
  EXPECT_EQ(ask(x), 0) << "asks";
  // The window is still dirty here, so scratch takes precedence over the dirty mark.
  object_attr_setchar(&x->ob, gensym("scratch"), 1);
  EXPECT_EQ(ask(x), 3) << "a scratch editor closes without asking, dirty or not";

  std::vector<std::string> log;
  Owner *o = new_owner(&log, 1);
  // This window is neither dirty nor scratch; the 4 is the owner's and replaces whatever the
  // window had put there before it asked.
  t_jed *y = make(&o->ob);
  EXPECT_EQ(ask(y), 4) << "the owner decides last";
  made_.pop_back();
  object_free(y);
  object_free(o);
}

TEST_F(Jed, TheOwnerHearsTheTextAndMayTakeOver) {
  yoltest::TempTree tree("yoljed");
  std::string name;
  const short folder = folder_of(tree.file("x"), name);
  std::vector<std::string> log;
  Owner *o = new_owner(&log, 1);
  // Made without make(), because freeing the editor is part of the test and TearDown must not know
  // it.
  t_jed *x = jed_new(&o->ob, 1);
  object_method(&x->ob, gensym("settext"), "owned text", nullptr);

  // Saving: the owner saves it; no file is written.
  object_method(&x->ob, gensym("saveto"), "owned.txt", static_cast<t_ptr_int>(folder));
  EXPECT_EQ(log, std::vector<std::string>{"edsave owned.txt owned text"});
  // The file does not exist, which reads as empty. The window takes the new title all the same,
  // since the text counts as saved.
  EXPECT_EQ(file_bytes(tree.at("owned.txt")), "");
  EXPECT_EQ(object_attr_getsym(&x->ob, gensym("title")), gensym("owned.txt"));
  o->answer = 0;
  object_method(&x->ob, gensym("saveto"), "mine.txt", static_cast<t_ptr_int>(folder));
  EXPECT_EQ(file_bytes(tree.at("mine.txt")), "owned text") << "the owner declined";

  // The file type hooks are the owner's own methods: called on the owner.
  log.clear();
  char ext[16] = "";
  object_method(&x->ob, gensym("getdefext"), ext);
  EXPECT_STREQ(ext, ".own");
  EXPECT_EQ(log, std::vector<std::string>{"getdefext"});

  // Commands: the owner's answer counts when it is a nonzero long.
  log.clear();
  // An empty selection is the starting point, so the 10 characters of "owned text" can be selected
  // only by the window's own command.
  x->editor->setHighlightedRegion({0, 0});
  command(x, "selectall");
  EXPECT_EQ(x->editor->getHighlightedRegion().getLength(), 10) << "the owner answered 0: the window's own";
  o->answer = 1;
  x->editor->setHighlightedRegion({0, 0});
  command(x, "selectall");
  EXPECT_TRUE(x->editor->getHighlightedRegion().isEmpty()) << "the owner handled it";
  EXPECT_EQ(log, (std::vector<std::string>{"selectall", "selectall"}));
  EXPECT_EQ(enabled(x, "find"), 0) << "the owner's enabling counts when it says so";
  EXPECT_EQ(enabled(x, "findnext"), 1) << "else the window's own";

  // Freeing: the final text goes to the owner.
  log.clear();
  // The caret still stands at 0 from the empty selection set above, so the words go in front. They
  // were not saved, yet the owner must receive them.
  type(x, "final ");
  object_free(x);
  EXPECT_EQ(log, std::vector<std::string>{"edclose final owned text"});
  object_free(o);
}

TEST_F(Jed, AnOwnerFreedFirstIsNeverCalledAgain) {
  std::vector<std::string> log;
  // The answer 1 makes each hook visible if it were still reached: the rectangle would be 1 2 3 4,
  // the close result 4, the selection empty and "find" disabled. The checks below expect the
  // opposite in each case.
  Owner *o = new_owner(&log, 1);
  t_jed *x = make(&o->ob);
  t_jed *y = make(&o->ob);
  object_method(&x->ob, gensym("settext"), "left behind", nullptr);
  object_free(o);  // before its editors: they hear it go
  EXPECT_EQ(x->owner, nullptr);
  EXPECT_EQ(y->owner, nullptr);

  // No hook reaches the freed owner (the sanitizers would report it): the windows answer alone.
  double r[4] = {};
  object_attr_getdouble_array(&x->ob, gensym("rect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 640, 480}));
  t_int16 result = -1;
  object_method(&x->ob, gensym("okclose"), "Save?", &result);
  EXPECT_EQ(result, 0);
  x->editor->setHighlightedRegion({0, 0});
  command(x, "selectall");
  EXPECT_EQ(x->editor->getHighlightedRegion().getLength(), 11);
  EXPECT_EQ(enabled(x, "find"), 1);
  for (t_jed *ed : {x, y}) {
    // Both windows are freed here and not in TearDown, so that the log can be checked after they
    // are gone. They are searched for because x is not the last entry.
    made_.erase(std::find(made_.begin(), made_.end(), ed));
    object_free(ed);  // closed after its owner: no "edclose"
  }
  EXPECT_TRUE(log.empty());

  // An owner that outlives its editor hears "edclose" once and is no longer watched.
  Owner *p = new_owner(&log, 0);
  // A window that was given no text still reports: the entry ends after "edclose " with nothing
  // behind it. Freeing the owner next must find no editor left to tell.
  object_free(jed_new(&p->ob, 1));
  EXPECT_EQ(log, std::vector<std::string>{"edclose "});
  object_free(p);
}

// The owner is watched whatever its name: one that registers itself after its editor was made keeps
// the editor's calls and is still forgotten when it goes first; one that frees its editor in its own
// free method hears "edclose" with the final text.
TEST_F(Jed, TheOwnerIsWatchedWhateverItsNameAndHearsEdcloseInItsOwnFree) {
  std::vector<std::string> log;
  Owner *o = new_owner(&log, 0);
  t_jed *x = make(&o->ob);
  t_jed *y = make(&o->ob);
  // The name comes after the editors were made. Getting the same pointer back means that the name
  // was free and o itself is what it now stands for.
  ASSERT_EQ(object_register(CLASS_NOBOX, gensym("jedtest_owner"), o), o);
  EXPECT_EQ(x->owner, &o->ob) << "a name the owner took later";
  object_method(&x->ob, gensym("settext"), "named", nullptr);
  made_.erase(std::find(made_.begin(), made_.end(), x));
  object_free(x);
  EXPECT_EQ(log, std::vector<std::string>{"edclose named"});
  // The window y is still open and has to drop its owner; TearDown frees it later, when there is
  // no one left to hear "edclose".
  object_free(o);
  EXPECT_EQ(y->owner, nullptr) << "the registered owner went first";

  log.clear();
  Owner *p = new_owner(&log, 0);
  // Held by the owner alone and not in made_, because owner_free ends it.
  p->editor = jed_new(&p->ob, 1);
  object_method(&p->editor->ob, gensym("settext"), "last words", nullptr);
  object_free(p);
  EXPECT_EQ(log, std::vector<std::string>{"edclose last words"});
}

// ---- Font and the object's messages ----

TEST_F(Jed, FontChangesBecomeTheDefault) {
  t_jed *x = make();
  EXPECT_EQ(x->fontname, jed_getdefaultfontname());
  // Size 17, and 1 for bold. The height checked below is the size times the global font scale, so
  // the test does not depend on that scale.
  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("DejaVu Sans"), 17, 1);
  object_method(&x->ob, gensym("fontinfochanged"));
  EXPECT_EQ(jed_getdefaultfontname(), gensym("DejaVu Sans"));
  EXPECT_EQ(jed_getdefaultfontsize(), 17.0);
  EXPECT_TRUE(x->editor->getFont().isBold());
  EXPECT_FLOAT_EQ(x->editor->getFont().getHeight(), static_cast<float>(17 * jgraphics_getfontscale()));
  t_jed *y = make();
  EXPECT_EQ(y->fontname, gensym("DejaVu Sans")) << "new windows take the default";
  EXPECT_FALSE(y->editor->getFont().isBold()) << "but not the face";

  // The hidden preferences read and write the defaults; the size as an integer.
  t_object *yol = gensym("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  // The fraction is cut and not rounded: 13.7 becomes 13, where rounding would give 14.
  object_attr_setfloat(yol, gensym("jed_fontsize"), 13.7);
  EXPECT_EQ(jed_getdefaultfontsize(), 13.0);
  EXPECT_EQ(object_attr_getfloat(yol, gensym("jed_fontsize")), 13.0);
  object_attr_setsym(yol, gensym("jed_fontname"), gensym("Lucida Grande"));
  EXPECT_EQ(jed_getdefaultfontname(), gensym("Lucida Grande"));
  // Puts another font in place for later tests, since the defaults belong to the process and not
  // to this window.
  fontpanel_clientwindow_setfontinfo(&x->ob, gensym("Lucida Grande"), 12, 0);
  object_method(&x->ob, gensym("fontinfochanged"));
}

TEST_F(Jed, TheWindowObjectAndTheFrameAreHandedOut) {
  t_jed *x = make();
  EXPECT_NE(x->wind, nullptr);
  EXPECT_EQ(object_method(&x->ob, gensym("getwind")), x->wind);
  EXPECT_EQ(object_attr_getobj(&x->ob, gensym("wind")), x->wind);
  EXPECT_EQ(object_method(&x->ob, gensym("getcomponent")), static_cast<juce::Component *>(x->frame));
  // The window allocates the list and the caller owns it, hence the sysmem_freeptr once it has
  // been read. With null pointers there is nowhere to put it, and the answer is -1.
  short count = 0;
  t_fourcc *types = nullptr;
  EXPECT_EQ(object_method(&x->ob, gensym("gettypelist"), &count, &types), nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], YOL_FOURCC('T', 'E', 'X', 'T'));
  sysmem_freeptr(types);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(&x->ob, gensym("gettypelist"), nullptr, nullptr)), -1);
  char ext[16] = "";
  object_method(&x->ob, gensym("getdefext"), ext);
  EXPECT_STREQ(ext, ".txt");
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("visible")), 0) << "made hidden";
  object_attr_setchar(&x->ob, gensym("visible"), 1);
  EXPECT_NE(object_attr_getchar(&x->ob, gensym("visible")), 0);
  // The two attributes share their storage, so clearing "listwindow" also clears "visible", which
  // was set just before.
  object_attr_setchar(&x->ob, gensym("listwindow"), 0);
  EXPECT_EQ(object_attr_getchar(&x->ob, gensym("visible")), 0) << "the same byte";
}

}  // namespace
