// What the documentation window's parts share: the styles, the related documents and the search.
#ifndef YOL_JPATCHERLIB_DOCS_DOCWINDOW_DOCWINDOW_INTERNAL_H
#define YOL_JPATCHERLIB_DOCS_DOCWINDOW_DOCWINDOW_INTERNAL_H

#include <string>
#include <vector>

#include "yol/jdocwindow.h"

namespace yol::docs {

// ---- Related documents ----------------------------------------------------------------------------
struct RelatedEntry {
  t_symbol *name;    // the file name without its suffix
  t_symbol *title;   // or null
  t_symbol *action;  // or null
};
struct RelatedRecord {
  std::vector<RelatedEntry> entries;  // sorted
  t_symbol *suffix = nullptr;
  bool hasActions = false;
  bool reference = false;
};
// Builds the table from the "docs" folder on the search path (again: the table is replaced); the
// other calls build it when it was never built.
void relatedBuild();
bool relatedEmpty();
// The record of a key "folder|subfolder", or null.
const RelatedRecord *relatedFind(t_symbol *key);
// The key of a shown document's URL ("…/docs/refpages/yol-ref/metro.yolref.xml" gives
// "refpages|yol-ref"), or "" when it has none.
std::string relatedKey(const std::string &url);
// Sorts entries: untitled first; "Name 2: x" before "Name 10: y"; otherwise by title bytes (stable).
void relatedSort(std::vector<RelatedEntry> &entries);
// The value of a key in the head of a document: the first occurrence of the key text, then the
// first "name" after it, then the text between the next two double quotes (entities converted);
// "" when not found.
std::string headValue(const std::string &head, const char *key);
// The file name to open for "browser_patch" on the shown document, or "" when it has none.
std::string patchFor(const std::string &url);
// The on-line address of a shown document for "browser_web", or "" when it has none.
std::string onlineFor(const std::string &url, const std::string &host);

// ---- Search -------------------------------------------------------------------------------------
// The excerpt of a document's content around the first occurrence of the text (cut, cleaned).
std::string excerpt(const std::string &content, const std::string &text);
// Every occurrence of the text in the excerpt wrapped as <strong>…</strong>.
std::string highlight(const std::string &excerpt, const std::string &text);
// Runs the search of the window for the text: the result page written and shown. False when
// nothing was shown.
bool search(t_docwindow *x, t_symbol *text);
// The search counter and the first-search flag start again (tests).
void searchReset();

}  // namespace yol::docs

#endif
