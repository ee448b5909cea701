// The object-name completion list without a display: inline completion as the user types, the
// arrow keys, the keys it leaves alone, polite completion after a Backspace, its size, the Clue
// window's description and the painted list; and the list an object box's editor gets.
#include <cstring>
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "reference_image.h"
#include "tools/clue_internal.h"
#include "view/findframe_support.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jclue.h"
#include "yol/jautocompletion.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcherlib_ui.h"

// The reference pages of this program: message and metro have a digest.
extern "C" t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *name) {
  const char *digest = name == gensym("message") ? "Send any message"
                       : name == gensym("metro") ? "Output a bang at regular intervals"
                                                 : nullptr;
  if (!digest) return nullptr;
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("digest"), digest);
  return d;
}

namespace {

using K = juce::KeyPress;

// The owner: answers the names of its list that begin with the text, and counts the questions.
struct Owner {
  t_object ob;
  std::vector<const char *> *names;
  int asked;
};
t_yol_err owner_query(Owner *x, const char *text, t_atom_long *count, t_symbol ***results) {
  ++x->asked;
  *count = 0;
  *results = nullptr;
  std::vector<t_symbol *> found;
  for (const char *n : *x->names)
    if (std::strncmp(n, text, std::strlen(text)) == 0) found.push_back(gensym(n));
  if (found.empty()) return 0;
  *results = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(found.size() * sizeof(t_symbol *))));
  std::memcpy(*results, found.data(), found.size() * sizeof(t_symbol *));
  *count = static_cast<t_atom_long>(found.size());
  return 0;
}

class Completion : public findframetest::WithGui<patchertest::PatcherFixture> {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    WithGui::SetUpTestSuite();
  }
  void SetUp() override {
    t_class *c = class_findbyname(CLASS_NOBOX, gensym("completiontestowner"));
    if (!c) {
      c = class_new("completiontestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0, 0);
      class_addmethod(c, yol_method(owner_query), "autocompletion_query", A_CANT, 0);
      class_register(CLASS_NOBOX, c);
    }
    owner_ = static_cast<Owner *>(object_alloc(c));
    owner_->names = &names_;
    owner_->asked = 0;
    editor_.setMultiLine(true, true);
    editor_.setSize(100, 20);
    list_ = std::make_unique<AutoCompletionComponent>(editor_, &owner_->ob);
    g_yol_polite_autocompletion = 0;
  }
  void TearDown() override {
    list_.reset();
    object_free(owner_);
    g_yol_polite_autocompletion = 0;
  }
  // A key as the box's editor takes it: the editor's own handling, then the list hears of it.
  void press(const K &key) {
    editor_.keyPressed(key);
    list_->notifyKeyPressed(key);
  }
  void type(const char *text) {
    for (const char *c = text; *c; ++c) press(K(*c, 0, static_cast<juce::juce_wchar>(*c)));
  }
  std::string text() const { return editor_.getText().toStdString(); }
  juce::Range<int> selection() const { return editor_.getHighlightedRegion(); }
  static std::string clue_head() { return cluehint_get().head ? cluehint_get().head : ""; }
  static std::string clue_text() { return cluehint_get().text ? cluehint_get().text : ""; }

  std::vector<const char *> names_{"message", "metro", "mtof", "pack"};
  juce::TextEditor editor_;
  Owner *owner_ = nullptr;
  std::unique_ptr<AutoCompletionComponent> list_;
};

TEST_F(Completion, TypingCompletesInlineAndTheArrowsChooseAnother) {
  names_ = {"message", "metro"};
  type("me");
  ASSERT_TRUE(list_->listBoxVisible());
  EXPECT_EQ(list_->getNumRows(), 2);
  EXPECT_EQ(text(), "message");
  EXPECT_EQ(selection(), juce::Range<int>(2, 7)) << "the completed part is selected";
  EXPECT_EQ(clue_head(), "message");
  EXPECT_EQ(clue_text(), "Send any message");

  list_->keyPressed(K(K::downKey));
  EXPECT_EQ(text(), "metro");
  EXPECT_EQ(selection(), juce::Range<int>(2, 5));
  EXPECT_EQ(clue_head(), "metro");
  list_->keyPressed(K(K::downKey));
  EXPECT_EQ(text(), "metro") << "the last row stays";
  list_->keyPressed(K(K::upKey));
  EXPECT_EQ(text(), "message");
  EXPECT_FALSE(list_->keyPressed(K(K::upKey))) << "the first row stays";

  type("t");  // the selection is typed over: "met"
  EXPECT_EQ(text(), "metro");
  EXPECT_EQ(list_->getNumRows(), 1);
  EXPECT_EQ(selection(), juce::Range<int>(3, 5));
  press(K(K::escapeKey));
  EXPECT_FALSE(list_->listBoxVisible());
}

TEST_F(Completion, AWholeNameThatIsTheOnlyMatchInsertsNothingAndCloses) {
  type("metr");
  ASSERT_TRUE(list_->listBoxVisible());
  press(K(K::rightKey));  // the caret to the end, the selection gone
  EXPECT_TRUE(list_->listBoxVisible());
  editor_.setText("metro", false);
  editor_.moveCaretToEnd();
  list_->tryToComplete();
  EXPECT_EQ(text(), "metro");
  EXPECT_TRUE(selection().isEmpty());
  EXPECT_FALSE(list_->listBoxVisible());

  // Two names where one is exactly the text: the list stays.
  names_ = {"pack", "packs"};
  editor_.setText("pack", false);
  editor_.moveCaretToEnd();
  list_->tryToComplete();
  EXPECT_EQ(text(), "pack");
  EXPECT_TRUE(list_->listBoxVisible());

  // No names, or no text: no list.
  editor_.setText("zz", false);
  list_->tryToComplete();
  EXPECT_FALSE(list_->listBoxVisible());
  editor_.setText("", false);
  list_->tryToComplete();
  EXPECT_FALSE(list_->listBoxVisible());
}

TEST_F(Completion, KeysWithoutACharacterNeitherAskNorClose) {
  type("m");
  ASSERT_TRUE(list_->listBoxVisible());
  const int asked = owner_->asked;
  for (const K &k : {K(K::leftKey), K(K::rightKey), K('a', juce::ModifierKeys::commandModifier, 'a'),
                     K(K::F1Key), K(K::homeKey)}) {
    list_->notifyKeyPressed(k);
    EXPECT_EQ(owner_->asked, asked) << k.getTextDescription();
    EXPECT_TRUE(list_->listBoxVisible()) << k.getTextDescription();
  }
}

TEST_F(Completion, PoliteCompletionStopsAfterABackspace) {
  for (const bool polite : {false, true}) {
    g_yol_polite_autocompletion = polite;
    list_ = std::make_unique<AutoCompletionComponent>(editor_, &owner_->ob);
    editor_.setText("", false);
    type("m");
    ASSERT_TRUE(list_->listBoxVisible());
    press(K(K::backspaceKey));  // takes the completed part away
    EXPECT_FALSE(list_->listBoxVisible());
    EXPECT_TRUE(list_->hasBackspaced());
    EXPECT_EQ(text(), "m");
    type("e");
    EXPECT_EQ(text(), polite ? "me" : "message") << (polite ? "polite" : "not polite");
    EXPECT_EQ(list_->listBoxVisible(), !polite);
  }
}

TEST_F(Completion, TheListIsAtMostSevenRowsHigh) {
  names_ = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};
  const int row = list_->getRowHeight();
  EXPECT_EQ(row, static_cast<int>(juce::Font("Arial", 12.0f, juce::Font::plain).getHeight() + 3.0f));
  type("a");
  EXPECT_EQ(list_->getNumRows(), 8);
  EXPECT_EQ(list_->getBounds().getWidth(), 200);
  EXPECT_EQ(list_->getHeight(), 7 * row + 2);
  EXPECT_EQ(list_->getListBox()->getBounds(), list_->getLocalBounds().reduced(1));
  editor_.setText("a", false);
  names_ = {"a1", "a2", "a3"};
  list_->tryToComplete();
  EXPECT_EQ(list_->getHeight(), 3 * row + 2);
  list_->placeAt({40, 70});
  EXPECT_EQ(list_->getPosition(), juce::Point<int>(40, 70));
}

TEST_F(Completion, TheRowsAreShownWithTheChosenOneOnBlue) {
  juce::LookAndFeel_V1 look;  // the program's default look
  juce::LookAndFeel::setDefaultLookAndFeel(&look);
  list_ = std::make_unique<AutoCompletionComponent>(editor_, &owner_->ob);
  names_ = {"message", "metro", "metronome_with_a_very_long_name_indeed"};
  type("me");
  list_->keyPressed(K(K::downKey));
  const juce::Image img = findframetest::render(*list_);
  EXPECT_TRUE(yoltest::matches_reference(img, "tools/autocompletion_list.png", 8));
  list_.reset();
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// A click on a row completes with it; a double click also takes the list away, once the click has
// been delivered.
TEST_F(Completion, ClicksOnARowCompleteWithIt) {
  names_ = {"message", "metro", "mtof"};
  type("m");
  const juce::MouseEvent click = findframetest::mouse(*list_, 5, 5);
  list_->listBoxItemClicked(2, click);
  EXPECT_EQ(text(), "mtof");
  EXPECT_EQ(selection(), juce::Range<int>(1, 4));
  list_->listBoxItemDoubleClicked(1, click);
  EXPECT_EQ(text(), "metro");
  EXPECT_TRUE(list_->listBoxVisible()) << "still there while the click is delivered";
  findframetest::settle();
  EXPECT_FALSE(list_->listBoxVisible());
  list_->listBoxItemClicked(7, click);
  EXPECT_EQ(text(), "metro") << "a row out of range does nothing";
}

// The pointer over a row shows that name's description once, until it moves to another row.
TEST_F(Completion, HoveringARowShowsItsDescription) {
  names_ = {"message", "metro", "mtof"};
  type("m");
  juce::ListBox &lb = *list_->getListBox();
  auto over = [&](int row) {
    const juce::Point<int> p = list_->getLocalPoint(&lb, lb.getRowPosition(row, false).getCentre());
    list_->mouseMove(findframetest::mouse(*list_, p.x, p.y, juce::ModifierKeys()));
  };
  over(1);
  EXPECT_EQ(clue_head(), "metro");
  jclue_writetext(0, "other", "hint");
  over(1);
  EXPECT_EQ(clue_head(), "other") << "the same row again shows nothing new";
  over(2);
  EXPECT_EQ(clue_head(), "") << "a name without a page empties the window";
  EXPECT_EQ(clue_text(), "");
  list_->mouseExit(findframetest::mouse(*list_, -5, -5, juce::ModifierKeys()));
  jclue_writetext(0, "other", "hint");
  over(2);
  EXPECT_EQ(clue_head(), "") << "back over the row after leaving: shown again";
  EXPECT_EQ(text(), "message") << "hovering completes nothing";
}

TEST_F(Completion, WithoutAQueryTheListNeverShows) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym("completiontestmute"));
  if (!c) {
    c = class_new("completiontestmute", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
    class_register(CLASS_NOBOX, c);
  }
  auto *mute = static_cast<t_object *>(object_alloc(c));
  list_ = std::make_unique<AutoCompletionComponent>(editor_, mute);
  type("me");
  EXPECT_FALSE(list_->listBoxVisible());
  EXPECT_EQ(text(), "me");
  list_.reset();
  object_free(mute);
}

// An object box answers the query itself, and its editor gets a list only while the preference is
// on; the pointer it answers with is the whole box.
TEST_F(Completion, ObjectBoxesOfferTheirListWhileThePreferenceIsOn) {
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(patcher, nullptr);
  t_object *box = newobject_sprintf(patcher, "@yolclass newobj @text \"+ 1\" @patching_rect 10 10 50 20");
  ASSERT_NE(box, nullptr);
  jpatcher_api_setautocompletion(1);
  EXPECT_EQ(jbox_get_autocompletion(box), box);
  jpatcher_api_setautocompletion(0);
  EXPECT_EQ(jbox_get_autocompletion(box), nullptr);
  jpatcher_api_setautocompletion(1);
  object_free(patcher);
}

}  // namespace
