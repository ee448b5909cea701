// The clipboard class on the system clipboard (under the test command's X display; these tests
// share that display's clipboard, so they run one at a time), and compressed patcher text read back
// with the toolkit's own memory-block text and zlib stream.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

#include "clipboard_ui.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Method results come back as void *; going through the pointer-sized integer recovers the number
// they carry.
t_atom_long W(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }
// The reverse, for integer arguments: an untyped call gets a full pointer-wide value, where a
// plain int could be narrower.
void *V(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

class SystemClipboard : public ::testing::Test {
 protected:
  // The classes are registered once for the suite, before SetUp makes a "clipboard" object by
  // name.
  static void SetUpTestSuite() {
    internals_init();
    jpatcherlib_init();
  }
  void SetUp() override {
    const char *display = std::getenv("DISPLAY");
    // A skip leaves cb and gui null, and TearDown still runs, so it has to cope with both.
    if (!display || !*display) GTEST_SKIP() << "no display";
    gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    yolui::install_systemclipboard();
    cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  }
  void TearDown() override {
    if (cb) object_free(cb);
    // The store is taken out while the toolkit is still up; gui.reset() then ends the toolkit.
    jclipboard_setstore(nullptr);
    gui.reset();
  }
  std::string text() {
    t_handle h = sysmem_newhandle(0);
    std::string s = W(object_method(cb, gensym("getdata"), h, V(1))) == 0 ? std::string(*h) : "<none>";
    sysmem_freehandle(h);
    return s;
  }
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
  t_object *cb = nullptr;
};

TEST_F(SystemClipboard, TextGoesBothWaysAsUtf8AndIsSizedAsUtf16) {
  ASSERT_EQ(jclipboard_getstore(), yolui::systemclipboard_store());
  const char *utf8 = "h\xC3\xA9llo \xF0\x9F\x98\x80";
  ASSERT_EQ(W(object_method(cb, gensym("setdata"), V(0), V(1), utf8)), 0);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), juce::String::fromUTF8(utf8));
  // Six characters of one UTF-16 unit each and an emoji of two make 8 units, so 16 bytes, though
  // the UTF-8 text has 11.
  EXPECT_EQ(W(object_method(cb, gensym("getdatasize"), V(1))), 16);
  // Now the other direction: the toolkit writes and the object reads.
  juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8("#P newex 1 2 3 4 + 1;"));
  EXPECT_EQ(text(), "#P newex 1 2 3 4 + 1;");
  EXPECT_EQ(W(object_method(cb, gensym("hasdatatype"), V(2))), 1);
  EXPECT_EQ(W(object_method(cb, gensym("objectcount"))), 1);
  object_method(cb, gensym("clear"));
  EXPECT_EQ(W(object_method(cb, gensym("hasdatatype"), V(1))), 0);
  EXPECT_EQ(text(), "<none>");
}

TEST_F(SystemClipboard, DictionariesTravelCompressedThroughIt) {
  t_dictionary *d = dictionary_new();
  dictionary_appendatomarray(d, gensym("boxes"), reinterpret_cast<t_object *>(atomarray_new(0, nullptr)));
  ASSERT_EQ(W(object_method(cb, gensym("fromdictionary_compress"), d, V(1))), 0);
  // The source is gone before reading back, so the result can only come from the clipboard's text.
  object_free(d);
  EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().startsWith(JCLIPBOARD_BEGIN_MARKER));
  t_dictionary *back = nullptr;
  ASSERT_EQ(W(object_method(cb, gensym("todictionary"), &back)), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(dictionary_hasentry(back, gensym("boxes")));
  object_free(back);
}

// The payload is the toolkit's memory-block text of a standard zlib stream.
TEST(CompressedText, ReadsBackWithTheToolkitsOwnDecoders) {
  const std::string json =
      "{\n\t\"boxes\" : [ {\n\t\t\"box\" : {\n\t\t\t\"id\" : \"obj-1\"\n\t\t}\n\t} ]\n}\n";
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.data(), static_cast<t_atom_long>(json.size()), h), 0);
  std::string payload;
  const std::string text = *h;
  sysmem_freehandle(h);
  // Drops 39 characters at each end: a 200-character text leaves the 122 from index 39. Carriage
  // returns go too, since the re-encoded text compared below has none.
  for (char c : text.substr(39, text.size() - 39 - 39))
    if (c != '\r') payload.push_back(c);
  juce::MemoryBlock block;
  ASSERT_TRUE(block.fromBase64Encoding(payload));
  EXPECT_EQ(block.toBase64Encoding().toStdString(), payload);
  // Neither stream copies or owns its source, so block must outlive in, and in must outlive unzip.
  juce::MemoryInputStream in(block, false);
  juce::GZIPDecompressorInputStream unzip(&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
  EXPECT_EQ(unzip.readEntireStreamAsString().toStdString(), json);
}

}  // namespace
