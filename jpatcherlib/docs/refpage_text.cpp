// The mixed text of a page element flattened into one text: runs of white space become one blank,
// "br" a line feed and "p" a paragraph ending in a blank line; any other element stands apart from
// what comes before it by a blank.
#include <cstring>

#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jrefpage.h"

namespace {

struct Kinds {
  t_symbol *text = gensym("text");
  t_symbol *cdata = gensym("cdata");
  t_symbol *element = gensym("element");
  t_symbol *br = gensym("br");
  t_symbol *p = gensym("p");
};

const Kinds &kinds() {
  static const Kinds k;
  return k;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Character data is copied as text runs (a CDATA section is text the page did not want parsed).
bool is_chars(const t_xmltree_node *n) { return n->type == kinds().text || n->type == kinds().cdata; }

const t_xmltree_charnode *chars(const t_xmltree_node *n) { return reinterpret_cast<const t_xmltree_charnode *>(n); }

char *copy_run(const t_xmltree_charnode *c, char *start, char *pos) {
  if (!c->data) return pos;
  for (t_atom_long i = 0; i < c->length && c->data[i]; ++i) {
    const char ch = c->data[i];
    const char last = pos > start ? pos[-1] : 0;
    if (is_white(ch)) {
      if (pos > start && !is_white(last)) *pos++ = ' ';
    } else if (ch == ',' && last == ' ') {
      pos[-1] = ',';
    } else {
      *pos++ = ch;
    }
  }
  return pos;
}

}  // namespace

YOL_BEGIN_C

t_atom_long object_refpage_xmltree_text_length(t_xmltree_node *node) {
  if (!node) return 0;
  t_atom_long n = 0;
  for (t_xmltree_node *c = node->firstchild; c; c = c->nextsibling) {
    if (is_chars(c))
      n += chars(c)->length;
    else if (c->type == kinds().element && c->name == kinds().br)
      n += 1;
    else if (c->type == kinds().element && c->name == kinds().p)
      n += 2 + object_refpage_xmltree_text_length(c);
    else
      n += 1 + object_refpage_xmltree_text_length(c);
  }
  return n;
}

char *object_refpage_xmltree_text_fromnode(t_xmltree_node *node, char *start, char *pos) {
  if (!node || !pos) return pos;
  if (!start) start = pos;
  for (t_xmltree_node *c = node->firstchild; c; c = c->nextsibling) {
    if (is_chars(c)) {
      pos = copy_run(chars(c), start, pos);
    } else if (c->type == kinds().element && c->name == kinds().br) {
      *pos++ = '\n';
    } else if (c->type == kinds().element && c->name == kinds().p) {
      pos = object_refpage_xmltree_text_fromnode(c, start, pos);
      *pos++ = '\n';
      *pos++ = '\n';
    } else {
      if (pos > start && !is_white(pos[-1])) *pos++ = ' ';
      pos = object_refpage_xmltree_text_fromnode(c, start, pos);
    }
  }
  return pos;
}

char *object_refpage_xmltree_text_fromelement(t_xmltree_element *element, t_atom_long *size) {
  if (size) *size = 0;
  if (!element) return nullptr;
  const t_atom_long bound = object_refpage_xmltree_text_length(element);
  if (bound <= 0) return nullptr;
  auto *buf = static_cast<char *>(sysmem_newptr(bound + 1));
  if (!buf) return nullptr;
  char *end = object_refpage_xmltree_text_fromnode(element, buf, buf);
  // A blank that only the page's layout left at the end is no part of the text.
  if (end > buf && end[-1] == ' ') --end;
  *end = 0;
  const auto n = static_cast<t_atom_long>(end - buf);
  char *text = nullptr;
  if (n > 0 && (text = static_cast<char *>(sysmem_newptr(n + 1)))) {
    std::memcpy(text, buf, static_cast<size_t>(n) + 1);
    if (size) *size = n + 1;
  }
  sysmem_freeptr(buf);
  return text;
}

YOL_END_C
