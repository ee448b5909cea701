// Reads arbitrary bytes as a reference page: the page dictionary (as an ordinary page and as the
// box page) must be built without a crash or leak, every element's flattened text must keep within
// the length bound its reader computes, the page merges as hand edits into a generated page (which
// stays whole and writable), and its text for indexing ends where its buffer says.
#include <cstring>

#include "fuzz_support.h"
#include "yol/ext_linklist.h"
#include "yol/ext_xmltree.h"
#include "yol/jrefpage.h"
#include "docs/refgen.h"

namespace {

void flatten_all(t_xmltree_node *x, int level) {
  if (level > 5000) __builtin_trap();
  if (x->type == gensym("element")) {
    t_atom_long size = 0;
    char *text = object_refpage_xmltree_text_fromelement(x, &size);
    if (text) {
      const auto n = static_cast<t_atom_long>(std::strlen(text));
      if (n + 1 != size || n > object_refpage_xmltree_text_length(x)) __builtin_trap();
      sysmem_freeptr(text);
    }
  }
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) flatten_all(c, level + 1);
}

// A generated page of every section the merge looks at.
constexpr const char kGenerated[] = R"(<?xml version="1.0" encoding="utf-8"?>
<hv9object name="thing"><digest>TEXT_HERE</digest><description>TEXT_HERE</description>
<metadatalist><metadata name="author">Halvane</metadata></metadatalist>
<inletlist><inlet id="0" name="INLET_NAME"><digest>in</digest><description>TEXT_HERE</description></inlet></inletlist>
<outletlist><outlet id="0" name="OUTLET_NAME"><digest>out</digest></outlet></outletlist>
<objarglist><objarg id="0" name="OBJARG_NAME"><digest>TEXT_HERE</digest></objarg></objarglist>
<methodlist><method name="bang"><arglist/><digest>TEXT_HERE</digest></method>
<method name="set"><arglist><arg id="0" name="ARG_NAME" type="int"/></arglist><digest>TEXT_HERE</digest></method></methodlist>
<attributelist><attribute name="size"><digest>TEXT_HERE</digest><attributelist><attribute name="label"/></attributelist></attribute></attributelist>
<examplelist><example caption="" img=""/></examplelist><seealsolist><seealso name="bogus">TEXT_HERE</seealso></seealsolist>
</hv9object>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  t_xmltree_document *doc = xmltree_document_new();
  xmltree_document_read_frombuffer(doc, reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size));
  for (const char *page : {"thing", "jbox"})
    if (t_dictionary *d = object_refpage_dictionary_fromdocument(doc, gensym(page))) object_free(d);
  flatten_all(&doc->node, 0);
  t_xmltree_document *generated = xmltree_document_new();
  xmltree_document_read_frombuffer(generated, kGenerated, sizeof kGenerated - 1);
  object_refpage_merge(generated, doc);
  flatten_all(&generated->node, 0);
  if (t_dictionary *d = object_refpage_dictionary_fromdocument(generated, gensym("thing"))) object_free(d);
  object_free(generated);
  char *text = nullptr;
  t_symbol *title = nullptr;
  const t_atom_long end = object_refpage_text_from_node(&doc->node, &text, 0, &title, 1);
  if (text && (end < 0 || static_cast<size_t>(end) != std::strlen(text))) __builtin_trap();
  if (text) sysmem_freeptr(text);
  object_free(doc);
  return 0;
}
