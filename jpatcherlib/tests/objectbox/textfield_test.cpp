// The text field of a box: its buffer, what it tells the box and the patcher (and when), its errors,
// adding text taken from its own buffer, and its measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objectbox/objectbox_fixture.h"
#include "objectbox/textmeasure.h"
#include "recording_view.h"
#include "yol/ext_string.h"
#include "yol/jpatcher_api.h"

namespace {

// A box with a text field that counts the "textchanged" messages it gets.
struct t_tfbox {
  t_jbox b;
  t_atom_long textchanged;
};
t_class *s_tfbox = nullptr;

void *tfbox_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_tfbox *>(object_alloc(s_tfbox));
  if (!x) return nullptr;
  if (jbox_new(&x->b, JBOX_TEXTFIELD, argc, argv) != 0) {
    x->b.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = reinterpret_cast<t_object *>(x);
  jbox_ready(&x->b);
  return x;
}
void tfbox_free(t_tfbox *x) {
  if (x->b.b_patcher) jbox_free(&x->b);
}
void tfbox_textchanged(t_tfbox *x) { ++x->textchanged; }

void tfbox_register() {
  if (s_tfbox) return;
  t_class *c = class_new("tftestbox", yol_method(tfbox_new), yol_method(tfbox_free),
                         static_cast<t_atom_long>(sizeof(t_tfbox)), nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JBOX_TEXTFIELD);
  class_addmethod(c, yol_method(tfbox_textchanged), "textchanged", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_tfbox = c;
}

class TextField : public objectboxtest::ObjectBoxFixture {
 protected:
  void SetUp() override {
    ObjectBoxFixture::SetUp();
    tfbox_register();
    view = yoltest::RecordingView::make({0, 0, 400, 300});
    jpatcher_linkview(jp(), &view->ob);
  }
  void TearDown() override {
    jpatcher_unlinkview(jp(), &view->ob);
    object_free(view);
    ObjectBoxFixture::TearDown();
  }
  // A ready box in the patcher.
  t_tfbox *box(const char *attrs = "@patching_rect 10 10 100 20") {
    t_dictionary *d = dictionary_fromtext(attrs);
    auto *b = reinterpret_cast<t_tfbox *>(make("tftestbox", d));
    object_free(d);
    return b;
  }
  // A box cut loose from its patcher (as while its patcher lets go of it): every box is made in one.
  struct Loose {
    t_jbox *b;
    t_jpatcher *p;
    explicit Loose(t_tfbox *x) : b(&x->b), p(x->b.b_patcher) { b->b_patcher = nullptr; }
    ~Loose() { b->b_patcher = p; }
  };
  static t_textfield *tf(t_tfbox *b) { return b->b.b_textfield; }
  // How many "boxnotify" of that name the patcher's view heard.
  t_atom_long heard(const char *name) const {
    return static_cast<t_atom_long>(view->of(std::string("boxnotify ") + name).size());
  }

  yoltest::RecordingView *view = nullptr;
};

// 31 bytes fit the first buffer; 32 make a new one of exactly 33 bytes, whose capacity gettextptr
// reports (not the length); a shorter text later keeps the larger buffer.
TEST_F(TextField, TheBufferGrowsToTheTextAndNeverShrinks) {
  t_textfield *x = tf(box());
  char *first = nullptr;
  t_atom_ulong capacity = 0;
  ASSERT_EQ(textfield_gettextptr(x, &first, &capacity), 0);
  EXPECT_EQ(capacity, 31u);
  EXPECT_STREQ(first, "");

  const std::string t31(31, 'a'), t32(32, 'b');
  ASSERT_EQ(textfield_settext(x, t31.c_str()), 0);
  char *text = nullptr;
  textfield_gettextptr(x, &text, &capacity);
  EXPECT_EQ(text, first);
  EXPECT_EQ(capacity, 31u);

  ASSERT_EQ(textfield_settext(x, t32.c_str()), 0);
  textfield_gettextptr(x, &text, nullptr);
  textfield_gettextptr(x, &text, &capacity);
  EXPECT_EQ(capacity, 32u);
  EXPECT_EQ(sysmem_ptrsize(text), 33u);
  EXPECT_STREQ(text, t32.c_str());

  ASSERT_EQ(textfield_settext(x, "ab"), 0);
  textfield_gettextptr(x, &text, &capacity);
  EXPECT_EQ(capacity, 32u);
  EXPECT_STREQ(textfield_getptr(x), "ab");
  EXPECT_EQ(textfield_settext(x, nullptr), -1);
  EXPECT_EQ(textfield_settext(nullptr, "x"), -1);
  EXPECT_EQ(textfield_gettextptr(x, nullptr, &capacity), -1);
  EXPECT_EQ(textfield_getptr(nullptr), nullptr);
}

// Nothing is told before the box is ready; after it, the patcher's views and the box hear of every
// change of the text once (the same text again is no change); a box without a patcher still hears.
TEST_F(TextField, TextChangesReachPatcherAndBoxOnceReady) {
  t_tfbox *b = box();
  t_textfield *x = tf(b);
  x->tf_ready = 0;
  textfield_settext(x, "early");
  EXPECT_EQ(b->textchanged, 0);
  EXPECT_EQ(heard("textchanged"), 0);

  x->tf_ready = 1;
  textfield_settext(x, "later");
  textfield_settext(x, "later");
  EXPECT_EQ(b->textchanged, 1);
  EXPECT_EQ(heard("textchanged"), 1);
  textfield_appendtext(x, "!");
  textfield_prependtext(x, "<");
  EXPECT_EQ(b->textchanged, 3);
  EXPECT_EQ(heard("textchanged"), 3);
  EXPECT_STREQ(textfield_getptr(x), "<later!");

  t_tfbox *alone = box();
  Loose cut(alone);
  textfield_settext(tf(alone), "alone");
  EXPECT_EQ(alone->textchanged, 1);
  EXPECT_EQ(heard("textchanged"), 3);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);
}

// A drawing attribute tells the patcher under its own name; the owners' flags tell nobody; on a box
// without a patcher a drawing attribute posts an error.
TEST_F(TextField, AttributeChangesTellThePatcherOnlyOfDrawingAttributes) {
  t_tfbox *b = box();
  t_object *x = reinterpret_cast<t_object *>(tf(b));
  struct Case {
    const char *name;
    bool told;
  };
  const Case cases[] = {{"textcolor", true},     {"textmargins", true},   {"noactivate", true},
                        {"readonly", true},      {"wordwrap", true},      {"useellipsis", true},
                        {"autoscroll", true},    {"wantsreturn", true},   {"wantstab", true},
                        {"underline", true},     {"editonclick", false},  {"selectallonedit", false},
                        {"autofixwidth", false}, {"emptytext", false},    {"dontsave", false},
                        {"visible", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const t_atom_long before = b->textchanged;
    if (std::strcmp(c.name, "emptytext") == 0) {
      object_attr_setsym(x, gensym(c.name), gensym("type here"));
    } else if (std::strstr(c.name, "text") == c.name) {
      t_atom av[4];
      for (t_atom &a : av) atom_setfloat(&a, 0.5);
      object_attr_setvalueof(x, gensym(c.name), 4, av);
    } else {
      object_attr_setchar(x, gensym(c.name), object_attr_getchar(x, gensym(c.name)) ? 0 : 1);
    }
    EXPECT_EQ(heard(c.name), c.told ? 1 : 0);
    EXPECT_EQ(b->textchanged, before);
  }
  EXPECT_EQ(view->of("boxnotify textchanged").size(), 0u);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);

  t_tfbox *alone = box();
  Loose cut(alone);
  object_attr_setchar(tf(alone), gensym("visible"), 0);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);
  object_attr_setchar(tf(alone), gensym("wordwrap"), 0);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), std::vector<std::string>{"textfield_notify: no patcher."});
}

TEST_F(TextField, AFieldNeedsItsOwner) {
  t_atom a;
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("textfield"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("textfield"), 0, nullptr), nullptr);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>(2, "textfield_new: first parameter needs to be the owner."));

  // The text of a dictionary second argument, without notification.
  t_tfbox *b = box();
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("text"), "from the dictionary");
  t_atom av[2];
  atom_setobj(av, b);
  atom_setobj(av + 1, d);
  auto *x = static_cast<t_textfield *>(object_new_typed(CLASS_NOBOX, gensym("textfield"), 2, av));
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(textfield_getptr(x), "from the dictionary");
  EXPECT_EQ(b->textchanged, 0);
  t_dictionary *out = dictionary_new();
  textfield_settext(x, "");
  textfield_appendtodictionary(x, out);
  EXPECT_EQ(string_of(out, "text"), "");  // written also when empty
  object_free(out);
  object_free(x);
  object_free(d);
}

// Text added from the field's own buffer (all of it, or its tail) is read before the buffer grows
// (the address sanitizer sees a read of the freed buffer otherwise).
TEST_F(TextField, AddingTheFieldsOwnTextCopiesItFirst) {
  struct Case {
    bool prepend;
    std::size_t from;  // where in the buffer the added text starts
    const char *expected;
  };
  const std::string start = "0123456789abcdefghijklmnopqrstu";  // 31 bytes: the first buffer full
  const Case cases[] = {
      {false, 0, "0123456789abcdefghijklmnopqrstu0123456789abcdefghijklmnopqrstu"},
      {true, 0, "0123456789abcdefghijklmnopqrstu0123456789abcdefghijklmnopqrstu"},
      {false, 28, "0123456789abcdefghijklmnopqrstustu"},
      {true, 28, "stu0123456789abcdefghijklmnopqrstu"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.prepend << " " << c.from);
    t_textfield *x = tf(box());
    textfield_settext(x, start.c_str());
    const char *own = textfield_getptr(x) + c.from;
    ASSERT_EQ(c.prepend ? textfield_prependtext(x, own) : textfield_appendtext(x, own), 0);
    EXPECT_STREQ(textfield_getptr(x), c.expected);
    t_atom_ulong capacity = 0;
    char *text = nullptr;
    textfield_gettextptr(x, &text, &capacity);
    EXPECT_EQ(capacity, std::strlen(c.expected));
  }
  EXPECT_EQ(textfield_appendtext(nullptr, "x"), -1);
  EXPECT_EQ(textfield_prependtext(tf(box()), nullptr), -1);
}

// A buffer that cannot be had leaves the field as it was; a smaller one cuts the text.
TEST_F(TextField, ResizingKeepsAUsableBuffer) {
  t_textfield *x = tf(box());
  textfield_settext(x, "keep this");
  EXPECT_EQ(textfield_resizetextbuffer(x, 0xFFFFFFFFu), -1);  // more than a block can hold
  EXPECT_STREQ(textfield_getptr(x), "keep this");
  t_atom_ulong capacity = 0;
  char *text = nullptr;
  textfield_gettextptr(x, &text, &capacity);
  EXPECT_EQ(capacity, 31u);
  EXPECT_EQ(textfield_resizetextbuffer(x, 4), 0);
  EXPECT_STREQ(textfield_getptr(x), "keep");
  EXPECT_EQ(textfield_settext(x, "longer than four"), 0);
  EXPECT_EQ(textfield_resizetextbuffer(nullptr, 4), -1);
}

// The least size is one "M" and the margins whatever the text; a text ending in a line feed
// measures one line more while it is edited; the box's frozen text counts when it is longer.
TEST_F(TextField, Measuring) {
  t_tfbox *b = box("@patching_rect 10 10 200 20 @fontname Arial @fontsize 12");
  t_textfield *x = tf(b);
  const textmeasure::Font font{gensym("Arial"), 12., 0};
  const double mw = std::ceil(textmeasure::text_width(font, "M", 1) - 0.0001);
  const double mh = std::ceil(textmeasure::line_height(font) - 0.0001);
  auto info = [&](double width) {
    struct Info {
      double w, h, minw, minh;
      t_atom_long lines;
    } i{width, 0, 0, 0, 0};
    EXPECT_EQ(textfield_getlayoutinfo(x, 1, &i.w, &i.h, &i.lines, &i.minw, &i.minh), 0);
    return i;
  };
  for (const char *text : {"", "M", "a much longer text that wraps at the width given"}) {
    SCOPED_TRACE(text);
    textfield_settext(x, text);
    const auto i = info(60);
    EXPECT_EQ(i.minw, mw + 8);
    EXPECT_EQ(i.minh, mh + 6);
    EXPECT_EQ(x->tf_samplewidth, mw);
  }
  EXPECT_GT(info(60).lines, 2);
  EXPECT_EQ(info(1).w, info(mw).w);  // the width is raised to one "M"

  textfield_settext(x, "two\nlines\n");
  const auto shown = info(200);
  textfield_seteditview(x, &view->ob);
  EXPECT_EQ(x->tf_isediting, 1);
  const auto edited = info(200);
  EXPECT_EQ(edited.lines, shown.lines + 1);
  EXPECT_NEAR(edited.h - shown.h, textmeasure::line_height(font), 1.0);
  textfield_seteditview(x, nullptr);
  EXPECT_EQ(x->tf_isediting, 0);
  EXPECT_EQ(info(200).lines, shown.lines);

  // Without word wrap no width is needed.
  x->tf_wordwrap = 0;
  double h = 0;
  EXPECT_EQ(textfield_getlayoutinfo(x, 1, nullptr, &h, nullptr, nullptr, nullptr), 0);
  x->tf_wordwrap = 1;
  EXPECT_EQ(textfield_getlayoutinfo(x, 1, nullptr, &h, nullptr, nullptr, nullptr), -1);
}

// Measuring again right after a change of anything the layout depends on (the text, even at the same
// length, the font's name, size or face, the width, wrapping, the margins) answers what measuring
// afresh answers, not the last layout.
TEST_F(TextField, MeasuringAgainFollowsEveryChange) {
  t_tfbox *b = box("@patching_rect 10 10 200 20 @fontname Arial @fontsize 12");
  t_textfield *x = tf(b);
  t_textfield *other = tf(box());
  textfield_settext(other, "another text");
  struct Info {
    double w, h, minw, minh;
    t_atom_long lines;
    bool operator==(const Info &) const = default;
  };
  double width = 120;
  auto info = [&](t_textfield *f) {
    Info i{width, 0, 0, 0, 0};
    EXPECT_EQ(textfield_getlayoutinfo(f, 1, &i.w, &i.h, &i.lines, &i.minw, &i.minh), 0);
    return i;
  };
  struct Case {
    const char *what;
    void (*change)(t_jbox *, t_textfield *, double *width);
  };
  const Case cases[] = {
      {"text", [](t_jbox *, t_textfield *f, double *) { textfield_settext(f, "WWW WWW WWW WWW WWW WWW"); }},
      {"text of the same length", [](t_jbox *, t_textfield *f, double *) { textfield_settext(f, "iii iii iii iii iii iii"); }},
      {"font face", [](t_jbox *box, t_textfield *, double *) { box->b_fontface = 1; }},
      {"font size", [](t_jbox *box, t_textfield *, double *) { box->b_fontsize = 16; }},
      {"font name", [](t_jbox *box, t_textfield *, double *) { box->b_fontname = gensym("Courier"); }},
      {"wrapping", [](t_jbox *, t_textfield *f, double *) { f->tf_wordwrap = 0; }},
      {"wrapping again", [](t_jbox *, t_textfield *f, double *) { f->tf_wordwrap = 1; }},
      {"width", [](t_jbox *, t_textfield *, double *w) { *w = 300; }},
      {"margins", [](t_jbox *, t_textfield *f, double *) { f->tf_margins[0] = f->tf_margins[1] = 9; }},
  };
  textfield_settext(x, "iii iii iii");
  Info last = info(x);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.change(&b->b, x, &width);
    const Info now = info(x);
    EXPECT_FALSE(now == last);  // the change shows in the layout
    info(other);                // another layout in between
    EXPECT_TRUE(now == info(x));
    last = now;
  }
}

// The view sees the box's frozen text only when it is unlocked; measuring takes the longer text.
TEST_F(TextField, FrozenTextInUnlockedViews) {
  t_jnewobj *ob = objbox("p sub", nullptr);
  ASSERT_NE(ob, nullptr);
  t_textfield *x = ob->j_box.b_textfield;
  t_object *frozen = reinterpret_cast<t_object *>(string_new("p the frozen text of the box"));
  t_object *attr = attribute_new_atoms("frozen_text", gensym("object"), 0x300, 0, nullptr);
  ASSERT_EQ(object_addattr(reinterpret_cast<t_object *>(ob), attr), 0);
  object_attr_setobj(ob, gensym("frozen_text"), frozen);

  view->locked = 1;
  EXPECT_STREQ(textfield_getptr_forview(x, &view->ob), "p sub");
  view->locked = 0;
  EXPECT_STREQ(textfield_getptr_forview(x, &view->ob), "p the frozen text of the box");
  EXPECT_STREQ(textfield_getptr_forview(x, nullptr), "p sub");

  x->tf_wordwrap = 0;
  double w = 0, h = 0;
  textfield_getlayoutinfo(x, 1, &w, &h, nullptr, nullptr, nullptr);
  const textmeasure::Font font{ob->j_box.b_fontname, ob->j_box.b_fontsize, ob->j_box.b_fontface};
  EXPECT_EQ(w, std::ceil(textmeasure::text_width(font, "p the frozen text of the box", 28) - 0.0001) + 8);
}

}  // namespace
