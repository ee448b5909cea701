// Cell and column-header hints of a data view in the Clue window: what the client's hint messages
// answer is shown as a user text or a hint, a headline without text shows nothing, and leaving a
// header or a cell clears the window.
#include <string>

#include "dataview/dataview_fixture.h"
#include "tools/clue_internal.h"
#include "yol/ext_yolapp.h"
#include "yol/jclue.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using dataviewtest::row;

// What the client's hint messages answer (the strings stay the client's).
struct Answer {
  const char *head = nullptr;
  const char *text = nullptr;
  char ismessage = 0;
  char isusertext = 0;
};
Answer g_answer;
int g_asked = 0;

void cellclue(t_object *, t_symbol *, void *, char **head, char **text, char *ismessage, char *isusertext) {
  ++g_asked;
  *head = const_cast<char *>(g_answer.head);
  *text = const_cast<char *>(g_answer.text);
  *ismessage = g_answer.ismessage;
  *isusertext = g_answer.isusertext;
}
void headerclue(t_object *, t_object *, t_atom_long, char **head, char **text, char *ismessage) {
  ++g_asked;
  *head = const_cast<char *>(g_answer.head);
  *text = const_cast<char *>(g_answer.text);
  *ismessage = g_answer.ismessage;
}

// A client that answers hints only.
t_class *hintclient_class() {
  static t_class *c = [] {
    t_class *k = class_new("dvtest_hintclient", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, yol_method(cellclue), "cellclue", A_CANT, 0);
    class_addmethod(k, yol_method(headerclue), "headerclue", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class Hints : public dataviewtest::DataViewFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    DataViewFixture::SetUpTestSuite();
  }
  void SetUp() override {
    DataViewFixture::SetUp();
    hints = static_cast<t_object *>(object_alloc(hintclient_class()));
    jdataview_setclient(dv, hints);
    jclue_writetext(0, "before", "the hint before");
    g_answer = {};
    g_asked = 0;
  }
  void TearDown() override {
    DataViewFixture::TearDown();
    object_free(hints);
  }
  t_object *hints = nullptr;
  static std::string shown() {
    t_cluehint h = cluehint_get();
    return std::string(h.head ? h.head : "") + "|" + (h.text ? h.text : "") + (h.user ? "|user" : "");
  }
};

TEST_F(Hints, ACellsHintComesFromItsColumnsMessage) {
  t_object *c = add("a");
  jdataview_addrow(dv, row(1));
  // No hint message: the client is not asked.
  jdataview_cellenter(dv, gensym("a"), row(1));
  EXPECT_EQ(g_asked, 0);
  jcolumn_setcellcluemsg(c, gensym("cellclue"));
  struct Case {
    const char *what;
    Answer answer;
    const char *shown;
  } const cases[] = {
      {"a user text", {"gain", "sets the level", 0, 1}, "gain|sets the level|user"},
      {"a hint", {"Name", "The item's name", 0, 0}, "Name|The item's name"},
      {"a headline alone shows nothing", {"Name", nullptr, 0, 0}, "before|the hint before"},
      {"nothing", {}, "before|the hint before"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    jclue_writetext(0, "before", "the hint before");
    g_answer = k.answer;
    jdataview_cellenter(dv, gensym("a"), row(1));
    EXPECT_EQ(shown(), k.shown);
  }
  jdataview_cellexit(dv, gensym("a"), row(1));
  EXPECT_EQ(shown(), "|");
}

TEST_F(Hints, AColumnHeadersHintComesFromTheDataViewsMessage) {
  t_object *c = add("a");
  jdataview_setcolumnheadercluemsg(dv, gensym("headerclue"));
  g_answer = {"Size", "Bytes on disk"};
  jdataview_columnheadermouse(dv, c, 0);
  EXPECT_EQ(shown(), "Size|Bytes on disk");
  // A headline without text: nothing new is shown.
  g_answer = {"Size", nullptr};
  jclue_writetext(0, "before", "the hint before");
  jdataview_columnheadermouse(dv, c, 1);
  EXPECT_EQ(shown(), "before|the hint before");
  // Leaving the header, or no column: cleared, the client not asked.
  g_asked = 0;
  jdataview_columnheadermouse(dv, c, 2);
  EXPECT_EQ(shown(), "|");
  jclue_writetext(0, "before", "the hint before");
  jdataview_columnheadermouse(dv, nullptr, 0);
  EXPECT_EQ(shown(), "|");
  EXPECT_EQ(g_asked, 0);
}

}  // namespace
