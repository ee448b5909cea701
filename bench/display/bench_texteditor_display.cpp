// The text editor window opening a large text under the display: a new shown window takes the text
// in one "inserttext" and paints it once (ms per window: its making, its text and its first paint).
// The text is a sequencer's dump ("%d " a byte, eight bytes to a line): one of 3 MB, and the dump of
// a MIDI file of 3 MB (about 11 MB). And one key typed at the end of the shown 3 MB text, painted (ms
// per key). Without a display they skip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tools/texteditor/jed_internal.h"
#include "ui_support/display_setup.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"

namespace {

bool shown() {
  static const bool started = uitest::display_start_program() && jpatcherlib_ui_hasdisplay();
  return started;
}

// The dump of a file of that many bytes.
std::string dump_text(int64_t bytes) {
  std::string text;
  char num[8];
  for (int64_t i = 0; i < bytes; ++i) {
    std::snprintf(num, sizeof num, "%d ", static_cast<int>((i * 37) & 0xFF));
    text += num;
    if ((i + 1) % 8 == 0) text += '\n';
  }
  return text;
}

void open_shown(benchmark::State &state, const std::string &text) {
  if (!shown()) {
    state.SkipWithError("needs a display");
    return;
  }
  for (auto _ : state) {
    t_jed *x = jed_new(nullptr, 0);
    object_method(&x->ob, gensym("inserttext"), text.c_str(), gensym("utf-8"));
    juce::ComponentPeer *peer = x->frame->getPeer();
    if (!peer) {
      state.SkipWithError("the window did not show");
      object_free(x);
      break;
    }
    peer->performAnyPendingRepaintsNow();
    state.PauseTiming();
    object_attr_setchar(&x->ob, gensym("scratch"), 1);
    object_free(x);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_jed_open_shown_text(benchmark::State &state) {
  std::string text = dump_text(state.range(0));
  text.resize(static_cast<size_t>(state.range(0)));
  open_shown(state, text);
}
BENCHMARK(BM_jed_open_shown_text)->Arg(3 << 20)->Unit(benchmark::kMillisecond);

void BM_jed_open_shown_dump_of_midi_file(benchmark::State &state) { open_shown(state, dump_text(state.range(0))); }
BENCHMARK(BM_jed_open_shown_dump_of_midi_file)->Arg(3 << 20)->Unit(benchmark::kMillisecond);

void BM_jed_type_shown(benchmark::State &state) {
  if (!shown()) {
    state.SkipWithError("needs a display");
    return;
  }
  std::string text = dump_text(state.range(0));
  text.resize(static_cast<size_t>(state.range(0)));
  t_jed *x = jed_new(nullptr, 0);
  object_method(&x->ob, gensym("settext"), text.c_str(), gensym("utf-8"));
  juce::ComponentPeer *peer = x->frame->getPeer();
  x->editor->moveCaretToEnd();
  juce::Component &typed = x->editor->shown();
  for (auto _ : state) {
    typed.keyPressed(juce::KeyPress('a', 0, 'a'));
    if (peer) peer->performAnyPendingRepaintsNow();
  }
  object_attr_setchar(&x->ob, gensym("scratch"), 1);
  object_free(x);
}
BENCHMARK(BM_jed_type_shown)->Arg(3 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
