// What a web view's page costs at the sizes of documentation pages (a reference page is tens of
// kilobytes, a long tutorial a few hundred): reading the markup into blocks, laying the page out at a
// window's width (every word measured), and finding a text that occurs on every line. Each must stay
// well below a frame's time for the large pages users open.
#include <benchmark/benchmark.h>

#include <string>

#include "docs/webview/page_reader.h"
#include "docs/webview/page_view.h"

namespace {

// A page of that many paragraphs, each with a heading now and then, bold words and a link.
std::string page_of(int paragraphs) {
  std::string s = "<html><head><title>A long page</title><script>var x = 1;</script></head><body>";
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 10 == 0) s += "<h2>Section " + std::to_string(i / 10) + "</h2>";
    s += "<p>The <b>metro</b> object outputs a bang at regular intervals; see <a href='line.html'>line</a> "
         "and &lt;counter&gt; for the rest of paragraph " + std::to_string(i) + ".</p>";
  }
  return s + "</body></html>";
}

void BM_webpage_read(benchmark::State &state) {
  const std::string markup = page_of(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(yol::web::readPage(markup));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markup.size()));
}
BENCHMARK(BM_webpage_read)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_webpage_layout(benchmark::State &state) {
  juce::MessageManager::getInstance();
  yol::web::PageView view;
  view.setSize(600, 10);
  const yol::web::Page page = yol::web::readPage(page_of(static_cast<int>(state.range(0))));
  for (auto _ : state) view.setPage(page);
}
BENCHMARK(BM_webpage_layout)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_webpage_find(benchmark::State &state) {
  juce::MessageManager::getInstance();
  yol::web::PageView view;
  view.setSize(600, 10);
  view.setPage(yol::web::readPage(page_of(static_cast<int>(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(view.find("Regular"));
}
BENCHMARK(BM_webpage_find)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
