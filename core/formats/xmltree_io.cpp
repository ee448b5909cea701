// The XML document tree: parsing with expat, reading and writing files, printing, entities.
#include <expat.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/xmltree_internal.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

// The file dialogs live in the interface layer; in a program built without it they count as
// cancelled.
YOL_BEGIN_C
short open_dialog(char *name, short *path_out, t_fourcc *type_out, t_fourcc *typelist, short numtypes)
    __attribute__((weak));
// A weak function has a null address when nothing defines it, so the code tests the name itself
// before each call.
short saveasdialog_extended(char *name, short *path_out, t_fourcc *type_out, t_fourcc *typelist, short numtypes)
    __attribute__((weak));
YOL_END_C

namespace {

using yol_xml::syms;

constexpr t_fourcc kTypeText = 0x54455854u;  // 'TEXT'
// An element's attributes up to this many are given one by one, each replacing an older one of
// its name; more are told apart by a table first.
constexpr size_t kFewAttributes = 16;

// ---- Entities ----

bool needs_escape(char c) { return c == '&' || c == '<' || c == '>' || c == '"'; }

// Working byte by byte is enough for UTF-8, since the four characters are ASCII and the bytes of
// longer sequences are all 0x80 or above. "a<b" becomes "a&lt;b".
void append_escaped(std::string &out, const char *text, size_t n) {
  for (size_t i = 0; i < n; i++) {
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += text[i];
    }
  }
}

// Characters from `limit` up (UTF-8 sequences) become character references, so that text and
// attribute values survive an encoding that cannot hold them; 0: no limit.
std::string charrefs(const std::string &in, uint32_t limit) {
  if (!limit) return in;
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    // The lead byte gives the length of the sequence. Continuation bytes, 0xC0, 0xC1 and anything
    // above 0xF4 cannot start a character and give 0.
    size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u;
    // A byte past the end of the input counts as 0, which is no continuation byte, so a sequence
    // cut short also ends with n at 0. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    for (size_t k = 1; n && k < n; k++) {
      const auto c = i + k < in.size() ? static_cast<unsigned char>(in[i + k]) : 0;
      if ((c & 0xC0) != 0x80) n = 0;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (!n) {  // not UTF-8: left for the converter to refuse
      out += in[i++];
      continue;
    }
    // With a limit of 0x80 the character 0xE9 is written as "&#233;". With 0x100 its two bytes are
    // copied unchanged and left to the converter.
    if (cp >= limit)
      out += "&#" + std::to_string(cp) + ";";
    else
      out.append(in, i, n);
    i += n;
  }
  return out;
}

// Attribute values also keep their line breaks and TABs, which a reader would turn into spaces.
void append_attribute_escaped(std::string &out, const char *text, size_t n) {
  // Character references are kept as they are by a reader's attribute normalisation, while a bare
  // line break would come back as a space. Everything else goes through append_escaped one byte at
  // a time.
  for (size_t i = 0; i < n; i++) {
    switch (text[i]) {
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: append_escaped(out, text + i, 1);
    }
  }
}

// The result is zero-terminated and belongs to the caller, who frees it with sysmem_freeptr. The
// length leaves out the terminator and is set only on success.
char *new_text(const std::string &s, t_atom_long *length) {
  auto *p = static_cast<char *>(sysmem_newptr(s.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, s.c_str(), s.size() + 1);
  if (length) *length = static_cast<t_atom_long>(s.size());
  return p;
}

// ---- Output: each text goes through the document's converter into a buffer written in blocks ----

class Writer {
 public:
  // The writer owns neither the file nor the converter, and both must outlive it. It has no
  // destructor that writes, so its user must call flush at the end or lose what is still in the
  // buffer.
  Writer(t_filehandle fh, t_charset_converter *conv, uint32_t limit) : fh_(fh), conv_(conv), limit_(limit) {}
  uint32_t limit() const { return limit_; }
  // Each piece is converted on its own, so a piece must hold whole UTF-8 characters and not end in
  // the middle of one.
  void put(const char *text, size_t n) {
    if (!n) return;
    if (!conv_) {
      buf_.append(text, n);
    } else {
      char *out = nullptr;
      t_atom_long outlen = 0;
      if (charset_converter_convert(conv_, text, static_cast<t_atom_long>(n), &out, &outlen) == 0 && out) {
        buf_.append(out, static_cast<size_t>(outlen));
      }
      // The converter's buffer is freed here even when the call failed but still left one behind.
      if (out) sysmem_freeptr(out);
    }
    // The limit is checked after appending, so a block can be larger than 65536 bytes. One long
    // piece goes out in a single write.
    if (buf_.size() >= 65536) flush();
  }
  void put(const std::string &s) { put(s.data(), s.size()); }
  void put(const char *s) { put(s, std::strlen(s)); }
  void indent(t_atom_long level) { put(std::string(static_cast<size_t>(std::max<t_atom_long>(level, 0)), '\t')); }
  // The first failed write turns ok_ off for good: later blocks are dropped, and every later flush
  // reports the failure. The buffer is emptied either way, so it does not go on growing after an
  // error.
  bool flush() {
    if (!buf_.empty() && ok_) {
      t_atom_long count = static_cast<t_atom_long>(buf_.size());
      if (sysfile_write(fh_, &count, buf_.data()) != 0) ok_ = false;
    }
    buf_.clear();
    return ok_;
  }

 private:
  t_filehandle fh_;
  t_charset_converter *conv_;
  uint32_t limit_;  // first character the encoding cannot hold (0: none)
  std::string buf_;
  bool ok_ = true;
};

// Besides blanks this covers line breaks, so the skipping loops in write_chars also swallow empty
// lines.
bool is_space(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

void warn_deep() { error("xmltree: document nested deeper than %d levels: the deeper nodes are left out", static_cast<int>(yol_xml::kMaxDepth)); }

// The pieces of writing a node, apart from the walk into its children: the walk recurses once per
// level, so its frame holds nothing but the walk.
[[gnu::noinline]] void write_chars(Writer &w, t_xmltree_node *x, t_atom_long level) {
  const yol_xml::Syms &s = syms();
  auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
  // Text is laid out anew, line by line: leading white space and empty lines go, and every line
  // left gets the indent of its level. Blanks at the end of a line stay. At level 1, "  a\n\n   b"
  // is written as "a" and "b", each on its own line after one TAB.
  if (x->type == s.text) {
    if (!c->data) return;
    const char *p = c->data;
    const char *end = c->data + c->length;
    while (p < end && is_space(*p)) p++;
    // A zero byte ends the text even if the stored length goes further.
    while (p < end && *p) {
      const char *q = p;
      while (q < end && *q && *q != '\r' && *q != '\n') q++;
      std::string line;
      // Escaping must come before charrefs. The other way round, the "&" of a new reference would
      // itself be escaped, and "&#233;" would turn into "&amp;#233;".
      append_escaped(line, p, static_cast<size_t>(q - p));
      w.indent(level);
      w.put(charrefs(line, w.limit()));
      w.put("\n", 1);
      p = q;
      while (p < end && is_space(*p)) p++;
    }
    return;
  }
  // References and entities are not recognised inside CDATA sections and comments, so their data
  // is written as it stands, without escaping or charrefs.
  const bool cdata = x->type == s.cdata;
  w.indent(level);
  w.put(cdata ? "<![CDATA[" : "<!--");
  if (c->data) w.put(c->data, static_cast<size_t>(c->length));
  w.put(cdata ? "]]>\n" : "-->\n");
}

[[gnu::noinline]] void write_open_tag(Writer &w, t_xmltree_node *x, t_atom_long level) {
  // The whole tag is collected first and handed to the writer in one piece, so the converter runs
  // once for it and not once per attribute.
  std::string tag = "<";
  tag += x->name ? x->name->s_name : "";
  if (x->attributes) {
    for (t_atom_long i = 0, n = linklist_getsize(x->attributes); i < n; i++) {
      auto *a = static_cast<t_xmltree_node *>(linklist_getindex(x->attributes, i));
      if (!a) continue;
      tag += ' ';
      tag += a->name ? a->name->s_name : "";
      tag += "=\"";
      const std::string v = yol_xml::value_text(a);
      std::string escaped;
      append_attribute_escaped(escaped, v.data(), v.size());
      tag += charrefs(escaped, w.limit());
      tag += '"';
    }
  }
  w.indent(level);
  // The choice between ">" and " />" hangs on firstchild, the same test by which write_node
  // decides whether a closing tag follows. The two must stay in step.
  tag += x->firstchild ? ">\n" : " />\n";
  w.put(tag);
}

[[gnu::noinline]] void write_close_tag(Writer &w, t_xmltree_node *x, t_atom_long level) {
  w.indent(level);
  w.put(std::string("</") + (x->name ? x->name->s_name : "") + ">\n");
}

// Walks the tree depth first. The parser accepts elements up to level kMaxDepth - 1, so the text
// inside the deepest of them sits at level kMaxDepth and is still written.
void write_node(Writer &w, t_xmltree_node *x, t_atom_long level) {
  const yol_xml::Syms &s = syms();
  if (level > yol_xml::kMaxDepth) {
    // Children at kMaxDepth + 1 return at once, so the walk itself goes no deeper. A call that
    // starts at a higher level writes nothing and posts nothing.
    if (level == yol_xml::kMaxDepth + 1) warn_deep();
    return;
  }
  if (x->type == s.text || x->type == s.cdata || x->type == s.comment) {
    write_chars(w, x, level);
    return;
  }
  // A document node has no tag of its own, so its children keep the level it was given.
  if (x->type == s.document) {
    for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) write_node(w, c, level);
    return;
  }
  write_open_tag(w, x, level);
  if (!x->firstchild) return;
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) write_node(w, c, level + 1);
  write_close_tag(w, x, level);
}

// The document is recognised by its type and stands for itself. Any other node is asked for its
// owner, which may be null, and callers check for that.
t_xmltree_document *document_of(t_xmltree_node *x) {
  if (x->type == syms().document) return reinterpret_cast<t_xmltree_document *>(x);
  return x->ownerdocument;
}

// The first character the document's encoding cannot hold; 0 when it holds them all.
uint32_t char_limit(const t_xmltree_document *d) {
  if (!d) return 0;
  // The limits are one past the last character held: ASCII ends at 0x7F and ISO-8859-1 at 0xFF.
  if (d->encoding == syms().usascii) return 0x80;
  if (d->encoding == syms().iso88591) return 0x100;
  return 0;
}

// ---- Printing ----

// The element's opening line ("<name attributes>" or "<name attributes />"), apart from the walk.
[[gnu::noinline]] void print_open_tag(t_xmltree_node *x, t_atom_long level) {
  // The console listing indents by four spaces per level, where written files use one TAB.
  const std::string indent(static_cast<size_t>(level) * 4, ' ');
  std::string line = indent + "<" + (x->name ? x->name->s_name : "");
  if (x->attributes) {
    for (t_atom_long i = 0, n = linklist_getsize(x->attributes); i < n; i++) {
      auto *a = static_cast<t_xmltree_node *>(linklist_getindex(x->attributes, i));
      if (!a) continue;
      line += ' ';
      line += a->name ? a->name->s_name : "";
      // Values are shown as they are, without escaping, so the listing is meant for reading and
      // need not be well-formed XML.
      line += "=\"" + yol_xml::value_text(a) + "\"";
    }
  }
  line += x->firstchild ? ">" : " />";
  // The line is passed as an argument and not as the format, so a percent sign in a name or value
  // does no harm.
  post("%s", line.c_str());
}

[[gnu::noinline]] void print_close_tag(t_xmltree_node *x, t_atom_long level) {
  const std::string indent(static_cast<size_t>(level) * 4, ' ');
  post("%s</%s>", indent.c_str(), x->name ? x->name->s_name : "");
}

// Follows the same depth rule as write_node but does not look at the node type: text, CDATA and
// comment nodes are also printed as a tag made from their name, without their data.
void print_node(t_xmltree_node *x, t_atom_long level) {
  if (level > yol_xml::kMaxDepth) {
    if (level == yol_xml::kMaxDepth + 1) warn_deep();
    return;
  }
  print_open_tag(x, level);
  if (!x->firstchild) return;
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) print_node(c, level + 1);
  print_close_tag(x, level);
}

// ---- Parsing ----

struct ParseState {
  // Lives on the stack of parse for the length of one run and reaches every handler as expat's
  // user data.
  t_xmltree_document *doc;
  XML_Parser parser;
  // Stopping the parser makes XML_Parse fail just as a syntax error does. This flag lets parse
  // tell the two apart and choose the message.
  bool too_deep;
};

t_xmltree_document *doc_of(void *u) { return static_cast<ParseState *>(u)->doc; }

void XMLCALL on_start(void *u, const XML_Char *name, const XML_Char **atts) {
  auto *st = static_cast<ParseState *>(u);
  // The depth counts the elements open at this moment. With 4096 open, the next start tag is
  // refused before a node is made for it.
  if (st->doc->depth >= yol_xml::kMaxDepth) {
    st->too_deep = true;
    XML_StopParser(st->parser, XML_FALSE);
    return;
  }
  xmltree_document_xmlparse_element_start(st->doc, name, atts);
}
void XMLCALL on_end(void *u, const XML_Char *name) { xmltree_document_xmlparse_element_end(doc_of(u), name); }
void XMLCALL on_chars(void *u, const XML_Char *s, int len) {
  xmltree_document_xmlparse_characterdata(doc_of(u), s, len);
}
void XMLCALL on_comment(void *u, const XML_Char *s) { xmltree_document_xmlparse_comment(doc_of(u), s); }
void XMLCALL on_cdata_start(void *u) { xmltree_document_xmlparse_cdata_start(doc_of(u)); }
void XMLCALL on_cdata_end(void *u) { xmltree_document_xmlparse_cdata_end(doc_of(u)); }
void XMLCALL on_pi(void *u, const XML_Char *target, const XML_Char *data) {
  xmltree_document_xmlparse_processinginstruction(doc_of(u), target, data);
}
void XMLCALL on_decl(void *u, const XML_Char *version, const XML_Char *encoding, int standalone) {
  xmltree_document_xmlparse_xmldecl(doc_of(u), version, encoding, standalone);
}
void XMLCALL on_default(void *u, const XML_Char *s, int len) { xmltree_document_xmlparse_default(doc_of(u), s, len); }
void XMLCALL on_doctype_start(void *u, const XML_Char *name, const XML_Char *sysid, const XML_Char *pubid,
                              int internal) {
  xmltree_document_xmlparse_doctype_start(doc_of(u), name, sysid, pubid, internal);
}
void XMLCALL on_doctype_end(void *u) { xmltree_document_xmlparse_doctype_end(doc_of(u)); }

// Takes over the node: it ends up in the tree or, when the tree refuses it, is freed here. Without
// a current node the document itself is the parent.
void append_to_current(t_xmltree_document *x, t_xmltree_node *n) {
  t_xmltree_node *cur = x->currentnode ? x->currentnode : &x->node;
  if (xmltree_node_appendchild(cur, n) != 0) object_free(n);
}

int XMLCALL on_unknown_encoding(void *, const XML_Char *name, XML_Encoding *info);

// Parses text into the document; fullpath names the file in error texts (null: a buffer).
t_yol_err parse(t_xmltree_document *x, const char *text, t_atom_long length, const char *fullpath) {
  // The callbacks build the tree relative to currentnode and depth, so both must be set before the
  // first one runs. Existing children are not removed here; xmltree_document_read does that before
  // it calls.
  x->currentnode = &x->node;
  x->depth = 0;
  // With no encoding given, expat goes by the byte order mark or the XML declaration and otherwise
  // reads UTF-8.
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) {
    error("xmltree_document: could not allocate memory for parser");
    return YOL_ERR_OUT_OF_MEM;
  }
  ParseState st{x, p, false};
  XML_SetUserData(p, &st);
  XML_SetElementHandler(p, on_start, on_end);
  XML_SetCharacterDataHandler(p, on_chars);
  XML_SetCommentHandler(p, on_comment);
  XML_SetCdataSectionHandler(p, on_cdata_start, on_cdata_end);
  XML_SetProcessingInstructionHandler(p, on_pi);
  XML_SetXmlDeclHandler(p, on_decl);
  // A default handler keeps expat from expanding entities declared in a document type
  // declaration: only the predefined entities and character references are read.
  XML_SetDefaultHandler(p, on_default);
  XML_SetDoctypeDeclHandler(p, on_doctype_start, on_doctype_end);
  XML_SetUnknownEncodingHandler(p, on_unknown_encoding, nullptr);
  t_yol_err result = YOL_ERR_NONE;
  // The whole text goes in at once and is marked as final, so a document that breaks off early is
  // an error, and so is an empty one, which has no root element.
  if (XML_Parse(p, text ? text : "", text ? static_cast<int>(length) : 0, XML_TRUE) == XML_STATUS_ERROR) {
    result = YOL_ERR_GENERIC;
    if (st.too_deep) {
      if (fullpath)
        error("xmltree_document: error reading file %s: elements nested deeper than %d levels", fullpath,
              static_cast<int>(yol_xml::kMaxDepth));
      else
        error("xmltree_document: error reading buffer: elements nested deeper than %d levels",
              static_cast<int>(yol_xml::kMaxDepth));
    } else {
      // Expat gives -1 when it has no position. The offset is held between 0 and length because
      // the loops below use it to index the text.
      XML_Index index = XML_GetCurrentByteIndex(p);
      if (index < 0) index = 0;
      if (index > length) index = length;
      const auto offset = static_cast<t_atom_long>(index);
      const char *why = XML_ErrorString(XML_GetErrorCode(p));
      if (!why) why = "unknown error";
      if (fullpath)
        error("xmltree_document: error reading file %s at byte offset %d / %s", fullpath, static_cast<int>(offset),
              why);
      else
        error("xmltree_document: error reading buffer at byte offset %d / %s", static_cast<int>(offset), why);
      int line = 1;
      for (t_atom_long i = 0; text && i < offset; i++)
        if (text[i] == '\n') line++;
      std::string snippet;
      // Quotes from the error position to the end of that line, 255 bytes at most.
      for (t_atom_long i = offset; text && i < length && snippet.size() < 255; i++) {
        const char c = text[i];
        if (c == 0 || c == '\r' || c == '\n') break;
        snippet += c;
      }
      error("line (%d): %s", line, snippet.c_str());
    }
  }
  // Freeing the parser also lets go of the iconv descriptor, through release_decoder, if an
  // encoding was looked up.
  XML_ParserFree(p);
  // No pointer into the tree may outlast the parse, since the node could be deleted later. After
  // an error, the nodes built so far stay in the document.
  x->currentnode = nullptr;
  x->depth = 0;
  return result;
}

// ---- Encodings expat does not know itself (Mac Roman, MS-ANSI, Shift_JIS): read through iconv ----

#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr const char *kUtf32 = "UTF-32BE";
#else
// Naming the byte order also keeps iconv from putting a byte order mark first, which would fill
// the four bytes decode has for its result.
constexpr const char *kUtf32 = "UTF-32LE";  // code points in the machine's own order
#endif

// Handed to expat in XML_Encoding's data field, which then decides when release_decoder deletes
// it.
struct Decoder {
  iconv_t cd;
};

// The code point of the bytes, -1 when they are no character, -2 when more bytes are needed.
int decode(iconv_t cd, const char *bytes, size_t n) {
  // At most four bytes may be passed. They are copied because iconv takes a pointer to writable
  // input.
  char in[4];
  std::memcpy(in, bytes, n);
  char *ip = in;
  size_t il = n;
  uint32_t cp = 0;
  char *op = reinterpret_cast<char *>(&cp);
  size_t ol = sizeof cp;
  // Puts the descriptor back into its initial state, so that an incomplete sequence from an
  // earlier call cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  // EINVAL means that the input ends inside a character, which marks a lead byte. Other errors
  // mean that the bytes are no character.
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? -2 : -1;
  // Exactly one code point must come out and all input must be used up. Bytes that only switch a
  // state, or that give two characters, are refused.
  if (ol != 0 || il != 0) return -1;
  return cp > 0x10FFFF ? -1 : static_cast<int>(cp);
}

// Expat calls this for bytes whose map entry is -2 and passes a pointer to the sequence, here two
// bytes. A pair that would need still more bytes also counts as malformed.
int XMLCALL convert_char(void *data, const char *s) {
  const int cp = decode(static_cast<Decoder *>(data)->cd, s, 2);
  return cp < 0 ? -1 : cp;
}

void XMLCALL release_decoder(void *data) {
  auto *d = static_cast<Decoder *>(data);
  iconv_close(d->cd);
  delete d;
}

int XMLCALL on_unknown_encoding(void *, const XML_Char *name, XML_Encoding *info) {
  std::string lower = name ? name : "";
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 0x7F may have.
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char *enc = charset_encoding_sym2enc(gensym(lower.c_str()));
  // XML_STATUS_ERROR makes expat stop with an unknown encoding error, which parse then reports.
  if (!enc) return XML_STATUS_ERROR;
  iconv_t cd = iconv_open(kUtf32, enc);
  if (cd == reinterpret_cast<iconv_t>(-1) && std::strcmp(enc, "MACROMAN") == 0)
    cd = iconv_open(kUtf32, "MACINTOSH");  // glibc's name of Mac Roman
  if (cd == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
  auto *d = new Decoder{cd};
  bool multibyte = false;
  // Expat wants the meaning of every single byte in advance. In Shift_JIS, 0x41 gives 65, while
  // 0x82 alone is incomplete and gives -2; convert_char later turns the pair 82 A0 into 0x3042.
  for (int b = 0; b < 256; b++) {
    const char c = static_cast<char>(b);
    const int cp = decode(cd, &c, 1);
    info->map[b] = cp;  // a code point, -1 for no character, -2 for the first of two bytes
    if (cp == -2) multibyte = true;
  }
  // expat itself refuses a table whose markup characters are not themselves.
  info->data = d;
  // The function is needed only if some byte starts a longer sequence; a single-byte encoding is
  // fully described by the map.
  info->convert = multibyte ? convert_char : nullptr;
  info->release = release_decoder;
  return XML_STATUS_OK;
}

bool has_separator(const char *name) { return std::strchr(name, '/') || std::strchr(name, ':'); }

}  // namespace

YOL_BEGIN_C

// ---- Entities and the declaration ---------------------------------------------------------------------

char *xmltree_convert_entities(const char *text, t_atom_long *length) {
  // Null tells the caller to go on using its own text: there was nothing to convert, the input was
  // empty or memory ran out. Otherwise the result is a new buffer for the caller to free, and
  // length changes from the old size to the new one: "a&b" goes from 3 to 7.
  if (!text || !length || *length <= 0) return nullptr;
  const auto n = static_cast<size_t>(*length);
  if (std::none_of(text, text + n, needs_escape)) return nullptr;
  std::string out;
  out.reserve(n + n / 4 + 8);
  append_escaped(out, text, n);
  return new_text(out, length);
}

// Undoes only the four entities that xmltree_convert_entities makes; "&apos;" and numeric
// references stay as they are. Null again means that the caller's text still holds.
char *xmltree_unconvert_entities(const char *text, t_atom_long *length) {
  if (!text || !length || *length <= 0) return nullptr;
  static const struct {
    const char *entity;
    size_t size;
    char c;
  } kEntities[] = {{"&quot;", 6, '"'}, {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}};
  const auto n = static_cast<size_t>(*length);
  std::string out;
  bool changed = false;
  // One pass from left to right, and what is produced is not read again, so "&amp;lt;" gives
  // "&lt;" and not "<".
  for (size_t i = 0; i < n;) {
    bool matched = false;
    if (text[i] == '&') {
      for (const auto &e : kEntities) {
        // The remaining length is tested first, so an entity cut off at the end is not compared
        // past the text, which need not be zero-terminated.
        if (n - i >= e.size && std::memcmp(text + i, e.entity, e.size) == 0) {
          out += e.c;
          i += e.size;
          matched = changed = true;
          break;
        }
      }
    }
    if (!matched) out += text[i++];
  }
  return changed ? new_text(out, length) : nullptr;
}

char *xmltree_document_gen_header(t_xmltree_document *x) {
  // The caller frees the result with sysmem_freeptr. A document without an encoding is declared as
  // utf-8, the form in which it is written when it has no converter.
  if (!x) return nullptr;
  std::string h = "<?xml version=\"1.0\" encoding=\"";
  h += x->encoding ? x->encoding->s_name : "utf-8";
  h += "\" standalone=\"yes\"?>\n\n";
  return new_text(h, nullptr);
}

// ---- Parser callbacks -------------------------------------------------------------------------------

void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attributes) {
  if (!x || !name) return;
  t_xmltree_element *e = xmltree_document_createelement(x, gensym(name));
  if (!e) return;
  // Each name once, with its last value. The parser refuses a name given twice; of a long list from
  // any other caller, the names are told apart by a table, not by a look through the element's
  // attributes for each one.
  size_t n = 0;
  // Attributes come as name and value in turn, ended by a null. A name without a value also ends
  // the list.
  for (const char **a = attributes; a && a[0] && a[1]; a += 2) ++n;
  std::vector<t_symbol *> keys;
  std::unordered_map<t_symbol *, size_t> last;
  if (n > kFewAttributes) {
    keys.resize(n);
    // Later positions overwrite earlier ones, so the table ends up with the last index of each
    // name. If a name stands at 0 and 5, it maps to 5. The symbols are kept in keys to spare a
    // second lookup by text.
    for (size_t i = 0; i < n; ++i) last[keys[i] = gensym(attributes[2 * i])] = i;
  }
  for (size_t i = 0; i < n; ++i) {
    t_symbol *key = keys.empty() ? gensym(attributes[2 * i]) : keys[i];
    // Skips all but the last occurrence of a name. This is what lets append_new_attribute below do
    // without a search for an older attribute.
    if (!last.empty() && last.find(key)->second != i) continue;
    t_xmltree_attribute *at = xmltree_document_createattribute(x, key);
    if (!at) continue;
    xmltree_node_setnodevalasstring(&at->node, attributes[2 * i + 1]);
    at->specified = 1;
    if (last.empty())
      xmltree_element_setattributenode(e, at);
    else
      yol_xml::append_new_attribute(e, at);
  }
  t_xmltree_node *cur = x->currentnode ? x->currentnode : &x->node;
  // Until the append succeeds, the element belongs to this function and must be freed on failure.
  // Only after that may it become the current node.
  if (xmltree_node_appendchild(cur, e) != 0) {
    object_free(e);
    return;
  }
  // What follows is now added inside this element. xmltree_document_xmlparse_element_end undoes
  // both steps.
  x->currentnode = e;
  x->depth++;
}

// The name is not compared, since expat has already checked that the tags match. At the document,
// which has no parent, the current node stays where it is.
void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *) {
  if (!x || !x->currentnode) return;
  if (x->currentnode->parent) x->currentnode = x->currentnode->parent;
  if (x->depth > 0) x->depth--;
}

void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int length) {
  if (!x || !text || length <= 0) return;
  const yol_xml::Syms &s = syms();
  // Expat may deliver one run of text in several calls, for instance around line breaks and
  // references. For "a&amp;b" the pieces are joined into a single node holding "a&b".
  t_xmltree_node *cur = x->currentnode ? x->currentnode : &x->node;
  // Every run of character data is kept whole, however long.
  if (cur->type == s.cdata) {
    yol_xml::charnode_append(reinterpret_cast<t_xmltree_charnode *>(cur), text, static_cast<size_t>(length));
    return;
  }
  // Only the last child is extended, so a comment or an element between two runs leaves them as
  // separate text nodes.
  if (cur->lastchild && cur->lastchild->type == s.text) {
    yol_xml::charnode_append(reinterpret_cast<t_xmltree_charnode *>(cur->lastchild), text,
                             static_cast<size_t>(length));
    return;
  }
  t_xmltree_text *t = xmltree_document_createtextnode(x, nullptr);
  if (!t) return;
  // The text node is filled before it enters the tree, so a failed append leaves no empty node
  // behind.
  if (!yol_xml::charnode_append(t, text, static_cast<size_t>(length))) {
    object_free(t);
    return;
  }
  append_to_current(x, &t->node);
}

void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text) {
  if (!x) return;
  t_xmltree_comment *c = xmltree_document_createcomment(x, text);
  if (c) append_to_current(x, &c->node);
}

// Makes the new section the current node, so that xmltree_document_xmlparse_characterdata puts the
// text straight into it until the section ends.
void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x) {
  if (!x) return;
  t_xmltree_cdata *c = xmltree_document_createcdatasection(x, nullptr);
  if (!c) return;
  t_xmltree_node *cur = x->currentnode ? x->currentnode : &x->node;
  if (xmltree_node_appendchild(cur, &c->node) != 0) {
    object_free(c);
    return;
  }
  x->currentnode = &c->node;
}

void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x) {
  if (!x || !x->currentnode) return;
  // The type is checked because the start may have failed to add a section. The current node is
  // then still the enclosing element and must not be left too early.
  if (x->currentnode->type == syms().cdata && x->currentnode->parent) x->currentnode = x->currentnode->parent;
}

void xmltree_document_xmlparse_processinginstruction(t_xmltree_document *x, const char *target, const char *data) {
  if (!x) return;
  xmltree_document_createprocessinginstruction(x, gensym(target ? target : ""), gensym(data ? data : ""));
}

void xmltree_document_xmlparse_xmldecl(t_xmltree_document *x, const char *, const char *encoding, int) {
  if (!x) return;
  // Declarations name encodings in any case ("UTF-8", "ISO-8859-1"); the names here are lower case.
  std::string name = encoding ? encoding : "utf-8";
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  xmltree_document_createheader(x, gensym(name.c_str()));
}

// What arrives here is dropped, such as white space outside the root element and references to
// declared entities.
void xmltree_document_xmlparse_default(t_xmltree_document *, const char *, int) {}
void xmltree_document_xmlparse_doctype_start(t_xmltree_document *, const char *, const char *, const char *, int) {}
void xmltree_document_xmlparse_doctype_end(t_xmltree_document *) {}

// ---- Reading -----------------------------------------------------------------------------------------

t_yol_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, t_atom_long length) {
  if (!x) return YOL_ERR_GENERIC;
  // Null text or a negative length is treated as an empty buffer, which parse reports as an error.
  if (!text || length < 0) length = 0;
  return parse(x, text, length, nullptr);
}

t_yol_err xmltree_document_read(t_xmltree_document *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x) return YOL_ERR_GENERIC;
  char name[YOL_PATH_CHARS];
  name[0] = 0;
  short path = 0;
  t_fourcc type = 0;
  if (argc > 0 && argv && argv[0].a_type == A_SYM && argv[0].a_w.w_sym) {
    std::strncpy(name, argv[0].a_w.w_sym->s_name, sizeof name - 1);
    name[sizeof name - 1] = 0;
    // A full name that the search does not take is opened as it stands.
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
      // The search may have changed both name and path, so they are set again from the argument
      // before the file is opened directly.
      path = 0;
      std::snprintf(name, sizeof name, "%s", argv[0].a_w.w_sym->s_name);
      if (!has_separator(name)) {
        error("xmltree_document: can't find file %s", name);
        return YOL_ERR_GENERIC;
      }
    }
  } else {
    if (!open_dialog || open_dialog(name, &path, &type, nullptr, 0) != 0) return YOL_ERR_GENERIC;
  }
  char fullpath[YOL_PATH_CHARS];
  // The full path serves the messages only; the file is opened by name and path. If it cannot be
  // built, the bare name takes its place.
  if (path_topathname(path, name, fullpath) != 0) {
    std::strncpy(fullpath, name, sizeof fullpath - 1);
    fullpath[sizeof fullpath - 1] = 0;
  }
  t_filehandle fh = nullptr;
  if (path_opensysfile(name, path, &fh, SYSFILE_READ_PERM) != 0) {
    error("xmltree_document: can't open file %s", fullpath);
    return YOL_ERR_GENERIC;
  }
  // Up to here a failure leaves the document untouched. From here on the old name and tree are
  // gone, even if reading or parsing then fails.
  x->filename = gensym(name);
  x->path = path;
  xmltree_node_removeallchildren(&x->node);
  t_handle h = sysmem_newhandle(0);
  if (!h) {
    sysfile_close(fh);
    error("xmltree_document: could not allocate buffer for reading file");
    return YOL_ERR_GENERIC;
  }
  const t_yol_err rerr = sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_ENCODING_USE_FILE);
  sysfile_close(fh);
  if (rerr != 0) {
    sysmem_freehandle(h);
    error("xmltree_document: can't read file %s", fullpath);
    return YOL_ERR_GENERIC;
  }
  // The size is passed along explicitly, so the parser does not depend on a terminator in the
  // handle.
  const auto size = static_cast<t_atom_long>(sysmem_handlesize(h));
  const t_yol_err result = parse(x, *h, size, fullpath);
  sysmem_freehandle(h);
  return result;
}

// ---- Writing -----------------------------------------------------------------------------------------

void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, t_atom_long level) {
  // Writes the node and what is below it at the file's current position, without header or
  // processing instruction, and leaves the file open for the caller.
  if (!x || !fh) return;
  t_xmltree_document *d = document_of(x);
  // The limit is tied to the converter: without one the output is UTF-8, which can hold every
  // character, so no references are needed.
  Writer w(fh, d ? d->converter : nullptr, d && d->converter ? char_limit(d) : 0);
  write_node(w, x, level);
  w.flush();
}

t_yol_err xmltree_document_write(t_xmltree_document *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x) return YOL_ERR_GENERIC;
  char name[YOL_PATH_CHARS];
  short path = 0;
  if (argc > 0 && argv && argv[0].a_type == A_SYM && argv[0].a_w.w_sym) {
    std::strncpy(name, argv[0].a_w.w_sym->s_name, sizeof name - 1);
    name[sizeof name - 1] = 0;
    // A full name is split into its folder and its file name.
    char file[YOL_PATH_CHARS];
    short folder = 0;
    // If the name cannot be split, or no file name is left over, it is used whole with path 0.
    if (has_separator(name) && path_frompotentialpathname(name, &folder, file) == 0 && file[0]) {
      std::snprintf(name, sizeof name, "%s", file);
      path = folder;
    }
  } else {
    std::strcpy(name, "untitled.xml");
    t_fourcc type = kTypeText;
    // The type variable serves both as the list of one entry offered to the dialog and as the
    // place for its answer.
    if (!saveasdialog_extended || saveasdialog_extended(name, &path, &type, &type, 1) != 0) return YOL_ERR_NONE;
  }
  t_filehandle fh = nullptr;
  if (path_createsysfile(name, path, static_cast<t_int32>(kTypeText), &fh) != 0 || !fh) {
    error("xmltree_document_write: could not open file %s", name);
    return YOL_ERR_NONE;
  }
  x->filename = gensym(name);
  x->path = path;
  // The converter is made anew for each write, because the encoding may have changed since the
  // last one. The tree holds UTF-8, so that encoding needs none.
  if (x->converter) object_free(x->converter);
  x->converter = nullptr;
  if (x->encoding && x->encoding != syms().utf8) x->converter = charset_converter_new(syms().utf8, x->encoding);
  {
    Writer w(fh, x->converter, x->converter ? char_limit(x) : 0);
    if (x->header) {
      char *h = xmltree_document_gen_header(x);
      if (h) {
        w.put(h);
        sysmem_freeptr(h);
      }
    }
    if (x->pi) {
      std::string pi = "<?";
      pi += x->pitarget ? x->pitarget->s_name : "";
      pi += ' ';
      pi += x->pidata ? x->pidata->s_name : "";
      pi += "?>\n\n";
      w.put(pi);
    }
    for (t_xmltree_node *c = x->node.firstchild; c; c = c->nextsibling) write_node(w, c, 0);
    // The last flush also reports a failure of any earlier block, because the writer remembers it.
    if (!w.flush()) error("xmltree_document_write: error writing file %s", name);
  }
  if (x->converter) object_free(x->converter);
  x->converter = nullptr;
  t_atom_long pos = 0;
  // Cuts off what may be left of a longer file of the same name: with 300 bytes written over 500,
  // the end is set to 300.
  if (sysfile_getpos(fh, &pos) == 0) sysfile_seteof(fh, pos);
  sysfile_close(fh);
  return YOL_ERR_NONE;
}

// ---- Printing ----------------------------------------------------------------------------------------

void xmltree_document_print(t_xmltree_document *x) {
  if (!x) return;
  // The document itself gets no line; its children start at the left margin.
  for (t_xmltree_node *c = x->node.firstchild; c; c = c->nextsibling) print_node(c, 0);
}

YOL_END_C
