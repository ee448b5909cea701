// Reads arbitrary bytes as a swatch file: when the JSON text parses to a dictionary, the palette is
// filled from it. Whatever the file says, reading ends, touches no memory it does not own and leaves
// every swatch a colour of four numbers in 0..1; a file it refuses changes no swatch.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tools/colorpicker/colorpicker_internal.h"
#include "yol/jswatches.h"

namespace {

bool in_range(double v) { return !std::isnan(v) && v >= 0.0 && v <= 1.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  swatches::reset(true);  // no file is read
  fuzzsupport::with_json_dictionary(data, size, [](t_dictionary *d) {
    t_jrgba before[SWATCHES_COUNT];
    for (int i = 0; i < SWATCHES_COUNT; ++i) before[i] = swatches::colour(i);
    const t_yol_err err = swatches_fromdictionary(d, "fuzz.yolswatches");
    for (int i = 0; i < SWATCHES_COUNT; ++i) {
      const t_jrgba c = swatches::colour(i);
      if (!in_range(c.red) || !in_range(c.green) || !in_range(c.blue) || !in_range(c.alpha)) __builtin_trap();
      if (err != 0 && (c.red != before[i].red || c.green != before[i].green || c.blue != before[i].blue ||
                       c.alpha != before[i].alpha))
        __builtin_trap();
    }
  });
  return 0;
}
