// What a box shows of itself while the mouse is over it: the tooltip and the hint window's title
// and text, from the box's annotation or from its class's reference page, as the Clue window shows
// them. The reference pages are stood in for here: the test answers the class information.
#include <map>
#include <string>

#include "tools/clue_internal.h"
#include "view/box_fixture.h"
#include "view/click_testclass.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"

namespace {

// The class information the reference pages give, by class name.
struct RefPage {
  std::string display, digest;
  // key, fullname, type ("" for none), optional
  std::vector<std::tuple<std::string, std::string, std::string, bool>> args;
  bool hasArgs = true;
};
std::map<std::string, RefPage> &refpages() {
  static std::map<std::string, RefPage> r;
  return r;
}

}  // namespace

extern "C" t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *name) {
  auto it = refpages().find(name->s_name);
  if (it == refpages().end()) return nullptr;
  const RefPage &p = it->second;
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("hv9object"), gensym(p.display.c_str()));
  dictionary_appendstring(d, gensym("digest"), p.digest.c_str());
  if (p.hasArgs) {
    t_dictionary *args = dictionary_new();
    for (const auto &[key, fullname, type, optional] : p.args) {
      t_dictionary *a = dictionary_new();
      dictionary_appendstring(a, gensym("fullname"), fullname.c_str());
      if (!type.empty()) dictionary_appendsym(a, gensym("type"), gensym(type.c_str()));
      dictionary_appendlong(a, gensym("optional"), optional ? 1 : 0);
      dictionary_appenddictionary(args, gensym(key.c_str()), reinterpret_cast<t_object *>(a));
    }
    dictionary_appenddictionary(d, gensym("objargs"), reinterpret_cast<t_object *>(args));
  }
  return d;
}

namespace {

class BoxHints : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    clicktest::clickbox_register();
    jclue_writetext(0, "", "");
    refpages().clear();
  }
  t_object *clickbox() { return clicktest::clickbox(patcher, 20, 20); }
  BoxComponent::Annotation hint(yoltest::StandinView *v, t_object *box) {
    return component(v, box)->annotationText();
  }
};

// A tooltip only in a locked view, never while "hint_disabled" is set, and only with a hint.
TEST_F(BoxHints, TooltipsShowInLockedViewsOnlyAndNotWhileDisabled) {
  struct Case {
    bool locked, disabled;
    const char *hint;
    const char *shown;
  } cases[] = {{true, false, "level in dB", "level in dB"},
               {false, false, "level in dB", ""},
               {true, true, "level in dB", ""},
               {true, false, nullptr, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.locked << c.disabled << (c.hint ? c.hint : "null"));
    t_object *b = clickbox();
    jbox_set_hintstring(b, c.hint);
    object_attr_setchar(b, gensym("hint_disabled"), c.disabled ? 1 : 0);
    yoltest::StandinView *v = makeView(c.locked);
    EXPECT_EQ(component(v, b)->getTooltip(), juce::String(c.shown));
    object_free(b);
  }
}

// A box with an annotation: its "annotation_name", else the class and scripting name; the text is
// the annotation; both cut to 1023 characters.
TEST_F(BoxHints, AnAnnotatedBoxShowsItsNameAndAnnotationCutTo1023) {
  t_object *b = clickbox();
  yoltest::StandinView *v = makeView(true);
  jbox_set_annotation(b, "sets the gain");
  jbox_set_varname(b, gensym("vol"));
  BoxComponent::Annotation a = hint(v, b);
  EXPECT_EQ(a.title, "clicktestbox (vol)");
  EXPECT_EQ(a.text, "sets the gain");
  EXPECT_EQ(a.flag, 1);

  // The object's own name for it wins.
  const std::string longName(2000, 'n'), longText(3000, 't');
  object_attr_setsym(b, gensym("annotation_name"), gensym(longName.c_str()));
  jbox_set_annotation(b, longText.c_str());
  a = hint(v, b);
  EXPECT_EQ(a.title, std::string(1023, 'n'));
  EXPECT_EQ(a.text, std::string(1023, 't'));
  EXPECT_EQ(a.flag, 0);

  BoxComponent *bc = component(v, b);
  bc->showAnnotation();
  EXPECT_TRUE(bc->isAnnotationShown());
  EXPECT_EQ(std::string(cluehint_get().head), std::string(1023, 'n'));
  EXPECT_EQ(std::string(cluehint_get().text), std::string(1023, 't'));
  EXPECT_EQ(cluehint_get().user, a.flag);
  bc->clearAnnotation();
  EXPECT_FALSE(bc->isAnnotationShown());
  EXPECT_EQ(std::string(cluehint_get().head) + cluehint_get().text, "");
  EXPECT_EQ(cluehint_get().user, a.flag);  // cleared, keeping its kind
}

// Without an annotation the reference page names the class; while an object box is being edited
// the text lists the arguments, each entry cut to 127 characters.
TEST_F(BoxHints, WithoutAnAnnotationTheReferencePageNamesTheClassAndItsArguments) {
  const std::string longName(300, 'x');
  refpages()["clicktestbox"] = {"click box", "records clicks", {}, true};
  refpages()["t"] = {
      "trigger", "sends in order", {{"a", "first", "int", true}, {"b", longName, "", false}}, true};
  refpages()["metro"] = {"metro", "bangs", {}, false};
  t_object *box = clickbox();
  t_object *t = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 20 80 40 22");
  t_object *m =
      newobject_sprintf(patcher, "@yolclass newobj @text \"metro 100\" @patching_rect 20 120 40 22");
  yoltest::StandinView *v = makeView(false);

  BoxComponent::Annotation a = hint(v, box);
  EXPECT_EQ(a.title, "click box (records clicks)");
  EXPECT_EQ(a.text, "");
  EXPECT_EQ(a.flag, 0);
  EXPECT_EQ(hint(v, t).title, "trigger (sends in order)");
  EXPECT_EQ(hint(v, t).text, "");  // not being edited

  v->component->setCurrentEditBox(component(v, t));
  EXPECT_EQ(hint(v, t).text, "Arguments: first (int) [optional], " + std::string(127, 'x'));
  v->component->setCurrentEditBox(component(v, m));
  EXPECT_EQ(hint(v, m).text, "Arguments: none");
  v->component->setCurrentEditBox(component(v, box));
  EXPECT_EQ(hint(v, box).text, "");  // not an object box

  refpages().clear();
  EXPECT_EQ(hint(v, box).title, "");  // no page: nothing to show
  component(v, box)->showAnnotation();
  EXPECT_FALSE(component(v, box)->isAnnotationShown());
  v->component->setCurrentEditBox(nullptr);
}

}  // namespace
