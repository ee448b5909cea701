// Reads arbitrary bytes as the clue file: when the JSON text parses, the clue table is built from it
// and clues are looked up in it. Whatever the file says, reading must end and never touch
// memory it does not own; a bad file leaves the table empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "clue/cluetable.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// Looks up clues the program asks for and those of the seed corpus.
void look_up() {
  const char *const names[][2] = {{"jpatcher", "growbox"}, {"patchline_badge", "monitor"}, {"a", "x"}, {"a", ""},
                                  {"", ""}};
  for (const auto &n : names) {
    const char *head = nullptr, *text = nullptr;
    jclue_getmessage(n[0], n[1], &head, &text);
    if ((head == nullptr) != (text == nullptr)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  fuzzsupport::with_json_dictionary(data, size, [](t_dictionary *d) {
    if (!cluetable_fromdictionary(d, "yolclues.json") && cluetable_classcount() != 0) __builtin_trap();
    look_up();
  });
  return 0;
}
