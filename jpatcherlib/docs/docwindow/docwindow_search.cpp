// The documentation window's search: the documentation database asked for the documents that hold
// a text, the results written as an XHTML page in the temporary folder, and that page shown.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docs/docwindow/docwindow_internal.h"
#include "docs/webview/page_reader.h"
#include "docs/webview/web_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/jweb.h"

namespace yol::docs {

namespace {

// Runs one database query per document role, writes the hits into a numbered HTML file in the
// temporary folder and points the window's web box at it. search drives it all: run_query fills
// four Result values, record_list turns rows into list items through excerpt and highlight, and
// the style sheets are copied on the first written page. Text from the database or the user goes
// through html, and link_piece where it is part of a "yol:" link, before it enters the page.
// search owns the database object and the results and frees them whatever the outcome.
t_atom_long s_counter = 0;
bool s_copied = false;

// Longest result line in bytes, counting tabs, tags and escapes; record_list shortens the excerpt
// to keep to it.
constexpr size_t kMaxLine = 4095;

// The roles in the order of the page: vignettes, tutorials, reference pages, help patchers.
const char *const kRoles[] = {"vignette", "tutorial", "reffile", "helpfile"};
const char *const kHeadings[] = {"Vignettes", "Tutorials", "Reference Pages", "Help Patchers"};

// The search text is a bound parameter, matched literally: LIKE's own wildcards in it are escaped.
std::string statement(const char *role, bool content) {
  // role is spliced in as SQL text, so it has to be a constant from kRoles and never outside text.
  // Asking for content adds a third column, which record_list reads as index 2.
  return std::string("SELECT DISTINCT name, filename") + (content ? ", doc_content" : "") +
         " FROM docs, objects, files WHERE objects.object_id = docs.object_id_ext AND files.file_id = "
         "objects.file_id_ext AND docs.doc_content LIKE '%' || ?1 || '%' ESCAPE '\\' AND docs.VALIDITY = 1 "
         "AND docs.role_id_ext IN (SELECT role_id FROM roles WHERE rolename = '" +
         role + "')";
}
// 50%_a becomes 50\%\_a. The backslash is escaped as well, because the ESCAPE clause in statement
// gives it a meaning of its own.
std::string like_literal(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Text for the page: & < > " escaped.
std::string html(const std::string &text) {
  std::string out;
  // Escaping one character at a time keeps an "&" produced here from being escaped again. Single
  // quotes pass through, so escaped values belong in double-quoted attributes.
  for (char c : yol::web::validUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A file name as one piece of a "yol:" link: everything but letters, digits and - _ . ~ escaped.
std::string link_piece(const std::string &text) {
  static const char *const kHex = "0123456789ABCDEF";
  std::string out;
  // unsigned char matters: a negative value shifted right would index outside kHex. "a b/c" gives
  // "a%20b%2Fc", so a slash in a name can't split the link.
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// The object stays null until a query gives one, which is how search knows what to free.
struct Result {
  t_object *object = nullptr;
  t_atom_long records = 0;
};

bool run_query(t_object *db, const char *role, bool content, const std::string &text, Result &out) {
  const std::string q = statement(role, content);
  const std::string param = like_literal(text);
  t_atom av[2];
  atom_setsym(av, gensym(q.c_str()));
  atom_setsym(av + 1, gensym(param.c_str()));
  t_atom rv;
  // Starting with a null object makes a call that leaves rv untouched count as a failure below.
  atom_setobj(&rv, nullptr);
  const t_yol_err err = object_method_typed(db, gensym("execstring_safe"), 2, av, &rv);
  // The object is taken over before the error is checked, so search can free it even when the
  // query failed.
  if (atom_gettype(&rv) == A_OBJ) out.object = static_cast<t_object *>(atom_getobj(&rv));
  if (err != YOL_ERR_NONE || !out.object) return false;
  out.records = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(out.object, gensym("numrecords"))));
  return true;
}

// The next row of a result: its column texts, or null.
const char **next_row(t_object *result) {
  return static_cast<const char **>(object_method(result, gensym("nextrecord")));
}

// Turns a null column into empty text, but doesn't know how many columns there are: index 2 may be
// read only from a query made with content.
std::string text_at(const char **row, int i) { return row && row[i] ? row[i] : ""; }

void record_list(std::string &page, t_object *result, const std::string &text) {
  page += "\t<ul>\n";
  while (const char **row = next_row(result)) {
    const std::string name = text_at(row, 0), filename = text_at(row, 1), content = text_at(row, 2);
    char url[YOL_PATH_CHARS * 3 + 16];
    // A row without a file name, or whose file gives no URL, can't be linked and is left out of
    // the list.
    if (filename.empty() || jweb_path_tourl(filename.c_str(), url, sizeof url) != 0) continue;
    page += "\t\t<li><a href=\"" + html(url) + "\">" + html(name) + "</a>\n";
    std::string raw = excerpt(content, text);
    std::string line = "\t\t<p>" + highlight(raw, text) + "</p></li>";
    // Cuts the plain excerpt and marks it up again, so no tag or entity is split. An excerpt of
    // 1000 bytes is given the limits 750, then 562 and so on; a single byte gives 0, which ends
    // the loop.
    while (line.size() > kMaxLine && !raw.empty()) {
      raw = yol::web::utf8Cut(raw, raw.size() * 3 / 4);
      line = "\t\t<p>" + highlight(raw, text) + " ...</p></li>";
    }
    page += line + "\n";
  }
  page += "\t</ul>\n";
}

// Returns the folder's id, making it if needed, or 0. A parent of 0 gives 0 again, so search can
// chain four calls and test the last id alone.
short folder_in(short parent, const char *name) {
  short id = 0;
  if (parent && path_getpath(parent, name, &id) == 0 && id) return id;
  if (parent && path_createfolder(parent, name, &id) == 0) return id;
  return 0;
}

void copy_style(const char *from, short to) {
  short path = 0;
  char name[YOL_FILENAME_CHARS];
  // A missing source or a target of 0 is passed over; the page then simply lacks that style.
  if (path_frompathname(from, &path, name) == 0 && path && to) path_copyfile(path, name, to, name);
}

}  // namespace

void searchReset() {
  s_counter = 0;
  s_copied = false;
}

std::string excerpt(const std::string &content, const std::string &text) {
  size_t occ = text.empty() ? std::string::npos : content.find(text);
  // LIKE ignores ASCII case by default in SQLite while find does not, so a hit may lack the text
  // as typed; the excerpt then starts at the top of the content.
  if (occ == std::string::npos) occ = 0;
  size_t start = occ;
  // Looks back from the hit, at most 49 bytes, for the nearest capital letter. In "See The metro
  // object" the hit at 8 moves the start to 4, and the excerpt begins with "The". Without a
  // capital it starts at the hit.
  for (size_t i = occ + 1; i-- > 0 && occ - i <= 49;) {
    if (i < content.size() && content[i] >= 'A' && content[i] <= 'Z') {
      start = i;
      break;
    }
  }
  std::string out = content.substr(std::min(start, content.size()));
  const size_t occIn = occ - start;
  if (out.size() > 149) {
    // Cuts at the first blank 150 bytes or more past the start of the hit, so the hit itself stays
    // in. " ..." is added only when more than 150 bytes were dropped; without a blank nothing is
    // cut.
    const size_t blank = out.find(' ', occIn + 150);
    if (blank != std::string::npos) {
      const bool more = out.size() - blank > 150;
      out.resize(blank);
      if (more) out += " ...";
    }
  }
  // Decides once for the whole excerpt: text that validUtf8 leaves unchanged is UTF-8. The cuts
  // above fall on a hit, an ASCII capital or a blank, so they don't split a character and upset
  // this test.
  const bool utf8 = yol::web::validUtf8(out) == out;
  std::string clean;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '\t' || c == '\n') {
      clean.push_back(' ');
    } else if (!utf8) {
      // Text of the older Mac Roman documents.
      switch (c) {
        case 202: clean.push_back(' '); break;
        case 209: clean.push_back('-'); break;
        case 210: case 211: clean.push_back('"'); break;
        case 212: case 213: clean.push_back('\''); break;
        default: clean.push_back(static_cast<char>(c));
      }
    } else {
      // The same characters in UTF-8: no-break space, em dash, curly quotes.
      const std::string rest = out.substr(i, 3);
      if (rest.compare(0, 2, "\xC2\xA0") == 0) {
        clean.push_back(' ');
        ++i;
      } else if (rest == "\xE2\x80\x94") {
        clean.push_back('-');
        i += 2;
      } else if (rest == "\xE2\x80\x9C" || rest == "\xE2\x80\x9D") {
        clean.push_back('"');
        i += 2;
      } else if (rest == "\xE2\x80\x98" || rest == "\xE2\x80\x99") {
        clean.push_back('\'');
        i += 2;
      } else {
        clean.push_back(static_cast<char>(c));
      }
    }
  }
  return clean;
}

// Each piece is escaped after the text was looked for, so searching "amp" doesn't match inside an
// escaped "&". Matches don't overlap: "aa" in "aaa" marks the first two letters and leaves the
// third plain.
std::string highlight(const std::string &ex, const std::string &text) {
  if (text.empty()) return html(ex);
  std::string out;
  size_t from = 0;
  for (size_t at = ex.find(text); at != std::string::npos; at = ex.find(text, from)) {
    out += html(ex.substr(from, at - from)) + "<strong>" + html(text) + "</strong>";
    from = at + text.size();
  }
  return out + html(ex.substr(from));
}

bool search(t_docwindow *x, t_symbol *textsym) {
  if (!x || !textsym || !textsym->s_name[0]) return false;
  // The database class may be absent from the program; there is no search then and the window
  // keeps its page.
  if (!class_findbyname(CLASS_NOBOX, gensym("sqlite"))) return false;
  t_atom args[2];
  atom_setsym(args, gensym("@db"));
  atom_setsym(args + 1, gensym("__yol5db__"));
  auto *db = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("sqlite"), 2, args));
  if (!db) return false;
  const std::string text = textsym->s_name;
  Result results[4];
  bool ok = true;
  // The first failed query stops the rest and no page is written. Help patchers, the last role,
  // are listed by name alone, so their content isn't fetched.
  for (int i = 0; i < 4 && ok; ++i) ok = run_query(db, kRoles[i], i < 3, text, results[i]);
  bool shown = false;
  // The page is made in a lambda so that its early returns still reach the code below that frees
  // the results and the database.
  if (ok) shown = [&] {
    // Each search gets its own file name, so going back in the browser finds the earlier result
    // page unchanged.
    ++s_counter;
    const short yol = folder_in(path_tempfolder(), "yol");
    const short docwin = folder_in(yol, "docwindow");
    const short searchf = folder_in(docwin, "search");
    const short folder = folder_in(searchf, "results");
    char name[64];
    std::snprintf(name, sizeof name, "searchresults%ld.html", static_cast<long>(s_counter));
    t_filehandle fh = nullptr;
    const t_yol_err cerr = folder ? path_createsysfile(name, folder, YOL_FOURCC('T', 'E', 'X', 'T'), &fh) : -1;
    if (cerr != 0 || !fh) {
      error("docwindow: %s - error %d creating temp file", name, static_cast<int>(cerr));
      return false;
    }
    t_atom_long total = 0;
    for (const Result &r : results) total += r.records;
    std::string page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=UTF-8\" /><title>Search Results</title><link rel=\"stylesheet\" "
        "href=\"../../../_hv9_common.css\" type=\"text/css\" /></head><body>\n";
    page += "<div class='basestyle'>\n<div class='searchresults'>\n\t<div class='bodytext'>\n";
    page += "\t\t " + std::to_string(total) + " total search results\n\t</div>\n";
    for (int i = 0; i < 3; ++i) {
      if (results[i].records < 1) continue;
      page += std::string("\t<div class='header2'>") + kHeadings[i] + " (" + std::to_string(results[i].records) +
              " results)</div>\n";
      record_list(page, results[i].object, text);
    }
    if (results[3].records > 0) {
      page += "\t<div class='header2'>Help Patchers (" + std::to_string(results[3].records) + " results)</div>\n";
      page += "\t<ul>\n";
      while (const char **row = next_row(results[3].object)) {
        const std::string n = text_at(row, 0), f = text_at(row, 1);
        // The file name is escaped twice for two readers: link_piece for the link ("my patch"
        // becomes "my%20patch"), html for the attribute around it.
        page += "\t\t<li><a href=\"yol:openfilefront/" + html(link_piece(f)) + "/" + html(link_piece(f)) + "\">" +
                html(n) + "</a></li>\n";
      }
      page += "\t</ul>\n";
    }
    page += "</div></div></body></html>\n";
    t_atom_long count = static_cast<t_atom_long>(page.size());
    // Failures are noted rather than returned at once, so that the file is closed in every case.
    bool written = true;
    if (const t_yol_err werr = sysfile_write(fh, &count, page.data())) {
      error("docwindow: error writing search results (%d)", static_cast<int>(werr));
      written = false;
    }
    // The counter starts over with each run of the program, so a longer page of the same name may
    // still be there; setting the end removes what is left of it.
    if (const t_yol_err eerr = sysfile_seteof(fh, count)) {
      error("docwindow: %s - error %d creating eof", name, static_cast<int>(eerr));
      written = false;
    }
    sysfile_close(fh);
    if (!written) return false;
    // The page lies in yol/docwindow/search/results and its link goes up three folders, so the
    // common style sheet has to be copied into yol. The other sheets go to the folder levels below
    // it.
    if (!s_copied) {
      s_copied = true;
      copy_style("Hv9:/docs/_hv9_common.css", yol);
      for (const char *f : {"Hv9:/docs/_hv9_common.xml", "Hv9:/docs/_hv9_common.xsl", "Hv9:/docs/_hv9_platform.xsl"})
        copy_style(f, docwin);
      copy_style("Hv9:/docs/vignettes/_hv9_vig_common.xsl", searchf);
      copy_style("Hv9:/docs/vignettes/core/_hv9_vig.xsl", folder);
    }
    char full[YOL_PATH_CHARS], native[YOL_PATH_CHARS], url[YOL_PATH_CHARS * 3 + 16];
    if (path_topathname(folder, name, full) != 0 ||
        path_nameconform(full, native, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT) != 0 ||
        jweb_native_tourl(native, url, sizeof url) != 0)
      return false;
    // Set even without a web box: the window's commands judge the shown document by this URL.
    x->url = gensym(url);
    if (x->webbox) object_attr_setsym(x->webbox, gensym("url"), x->url);
    return true;
  }();
  // The results came from the database object, so they are freed before it.
  for (Result &r : results)
    if (r.object) object_free(r.object);
  object_free(db);
  return shown;
}

}  // namespace yol::docs
