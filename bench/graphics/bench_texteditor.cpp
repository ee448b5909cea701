// The text editor window at the sizes it opens: a whole text set into its editor ("settext", as a
// file or a binbuf's text opens), for texts of 64 KB, 1 MB and the 4 MB the window reads at most
// (ms per text), and one find of a word near the end of a 1 MB text (ms). Lines of 60 characters. A
// sequencer's dump of a MIDI file into a new window (ms per file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../patcher_start.h"
#include "tools/texteditor/jed_internal.h"
#include "yol/ext_class.h"
#include "yol/jed.h"

namespace {

t_jed *editor() {
  static t_jed *x = [] {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    jed_initclass();
    return jed_new(nullptr, 1);
  }();
  return x;
}

std::string lines(size_t bytes) {
  std::string line(59, 'a');
  for (size_t i = 0; i < line.size(); i += 6) line[i] = ' ';
  line += '\n';
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  text.resize(bytes);
  return text;
}

void BM_jed_settext(benchmark::State &state) {
  t_jed *x = editor();
  // Two texts by turns: the editor takes a text equal to the one it shows as no change.
  std::string text[2] = {lines(static_cast<size_t>(state.range(0))), {}};
  text[1] = text[0];
  text[1][0] = 'b';
  int turn = 0;
  for (auto _ : state) object_method(&x->ob, gensym("settext"), text[turn ^= 1].c_str(), gensym("utf-8"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_jed_settext)->Arg(64 << 10)->Arg(1 << 20)->Arg(jed::kMaxTextBytes)->Unit(benchmark::kMillisecond);

// The sequencer's "dump" of a MIDI file of 256 KB and 1 MB: a new window takes the file's bytes as
// text ("%d " a byte, eight to a line: about 4.4 characters a byte) in one "inserttext".
void BM_jed_dump(benchmark::State &state) {
  editor();
  std::string text;
  char num[8];
  for (int64_t i = 0; i < state.range(0); ++i) {
    std::snprintf(num, sizeof num, "%d ", static_cast<int>((i * 37) & 0xFF));
    text += num;
    if ((i + 1) % 8 == 0) text += '\n';
  }
  for (auto _ : state) {
    auto *ed = static_cast<t_object *>(
        object_new(CLASS_NOBOX, gensym("jed"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(1))));
    object_method(ed, gensym("inserttext"), text.c_str(), gensym("utf-8"));
    object_free(ed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_jed_dump)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_jed_findnext_1MB(benchmark::State &state) {
  t_jed *x = editor();
  std::string text = lines(1 << 20);
  text.replace(text.size() - 100, 6, "needle");
  object_method(&x->ob, gensym("settext"), text.c_str(), gensym("utf-8"));
  x->frame->getFindComponent()->setFindText("NEEDLE");
  for (auto _ : state) {
    x->editor->setCaretPosition(0);
    object_method(&x->ob, gensym("findnextclicked"));
  }
}
BENCHMARK(BM_jed_findnext_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
