// Links with the schemes "yol:" and "yolmessage:" turned into messages: the link text split at its
// slashes into atoms, each piece percent-decoded and read as a number where it is one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "docs/webview/web_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/jweb.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The pieces of a link text (see jweb_link_atoms).
std::vector<std::string_view> splitPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text == "/") return pieces;  // a lone slash is a final one: no piece
  size_t start = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '/' && text[i - 1] != '\\') {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size() || text.empty()) pieces.push_back(text.substr(start));
  return pieces;
}

// The messages of the application receiver object that documentation pages use. A page is outside
// input: its links may open documents and patchers, but never reach the other messages (quitting,
// preferences, running files of the system).
bool documentationMessage(t_symbol *s) {
  static const char *const kAllowed[] = {
      "openfilefront", "openfile", "showdoc", "opendoc", "openweb", "docintro", "docnew", "shortcuts",
      "keycommands", "yolindex", "vrnindex", "pelindex", "launchbrowser", "launch_browser", "htmlref",
      "html_ref", "showclue", "doctesting"};
  for (const char *name : kAllowed)
    if (std::strcmp(s->s_name, name) == 0) return true;
  return false;
}

}  // namespace

YOL_BEGIN_C

t_atom_long jweb_make_atom(t_atom *a, const char *text) {
  if (!a) return 0;
  if (!text || !*text) {
    atom_setsym(a, gensym(""));
    return 0;
  }
  const size_t n = std::strlen(text);
  if (n == 1 && !isDigit(text[0])) {
    atom_setsym(a, gensym(text));
    return 1;
  }
  bool number = true, point = false;
  for (size_t i = 0; i < n && number; ++i) {
    const char c = text[i];
    if (c == '.') {
      number = !point;
      point = true;
    } else if (c == '-') {
      number = i == 0;
    } else {
      number = isDigit(c);
    }
  }
  if (!number) {
    atom_setsym(a, gensym(text));
  } else if (point) {
    atom_setfloat(a, std::strtod(text, nullptr));
  } else {
    // Beyond the range of a long the value stops at its nearest end.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    atom_setlong(a, static_cast<t_atom_long>(v));
  }
  return 1;
}

t_atom_long jweb_link_atoms(const char *text, t_atom *atoms, t_atom_long max) {
  if (!text || !atoms || max <= 0) return 0;
  t_atom_long count = 0;
  for (std::string_view piece : splitPieces(text)) {
    if (count >= max) break;
    // A piece is held in a buffer of JWEB_LINK_PIECECHARS bytes: longer pieces are cut, never inside
    // a character. An escaped NUL ends the piece's text.
    const std::string decoded = yol::web::utf8Cut(yol::web::percentDecode(piece), JWEB_LINK_PIECECHARS - 1);
    jweb_make_atom(atoms + count, decoded.c_str());
    ++count;
  }
  return count;
}

void jweb_yolmessage(t_jweb *x, t_atom_long kind, const char *text) {
  if (!x || !text) return;
  std::vector<t_atom> atoms(JWEB_LINK_MAXATOMS);
  const t_atom_long n = jweb_link_atoms(text, atoms.data(), JWEB_LINK_MAXATOMS);
  if (kind == 1) {
    outlet_anything(static_cast<t_outlet *>(x->outlet), gensym("yolmessage"), n, atoms.data());
    return;
  }
  if (n < 1) return;
  t_object *yol = gensym("yol")->s_thing;
  t_symbol *selector = atom_getsym(atoms.data());
  if (!documentationMessage(selector)) {
    object_error(reinterpret_cast<t_object *>(x), "a page's link may not send \"%s\" to the application",
                 selector->s_name);
    return;
  }
  if (!yol) return;
  t_atom rv;
  object_method_typed(yol, selector, n - 1, atoms.data() + 1, &rv);
}

YOL_END_C
