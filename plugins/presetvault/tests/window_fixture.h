// What the tests of the storage's windows share: the storage fixture with the windows of a storage
// and their boxes' data views, and the cells of those views read and edited through the data
// view's client protocol, as its table components read and edit them.
#ifndef PRESETVAULT_TESTS_WINDOW_FIXTURE_H
#define PRESETVAULT_TESTS_WINDOW_FIXTURE_H

#include <string>
#include <vector>

#include "storage_fixture.h"  // the standard library's headers before the kernel's
#include "pattrwin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/jdataview.h"

namespace pvtest {

class WindowFixture : public StorageFixture {
 protected:
  static t_pattrwin *cwin(t_pattrstorage *x) { return x->clientwindow; }
  static t_pattrwin *swin(t_pattrstorage *x) { return x->storagewindow; }
  // The data view of a window's box (both boxes keep it right after the box header).
  static t_object *dv(t_pattrwin *w) {
    return w && w->viewer ? reinterpret_cast<t_pattrwin_client *>(w->viewer)->dv : nullptr;
  }
  static t_pattrwin_storage *sbox(t_pattrstorage *x) {
    return x->storagewindow ? reinterpret_cast<t_pattrwin_storage *>(x->storagewindow->viewer) : nullptr;
  }
  static void *row(t_object *d, t_atom_long i) { return jdataview_id2row(d, i); }
  static t_atom_long nrows(t_object *d) { return jdataview_getnumrows(d); }

  // A cell's text, as the view asks it when it paints (512 bytes).
  static std::string text(t_object *d, const char *column, void *r) {
    char buf[512];
    jdataview_getcelltext(d, gensym(column), r, buf, sizeof buf);
    return buf;
  }
  // The text of one column in every row, "name" with its indentation in pixels as " @15".
  static std::vector<std::string> column(t_object *d, const char *name) {
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < nrows(d); ++i) {
      std::string s = text(d, name, row(d, i));
      const double indent = jdataview_getcellindent(d, gensym(name), row(d, i));
      if (indent != 0) s += " @" + std::to_string(static_cast<int>(indent));
      v.push_back(s);
    }
    return v;
  }
  // The row of the item of that long name, or null.
  static void *row_of(t_pattrstorage *x, t_object *d, const char *longname) {
    t_pattritem *it = item(x, longname);
    return it && jdataview_row2id(d, it) >= 0 ? it : nullptr;
  }
  // A cell's value as the view reads it (room for 16 atoms), as text ("5", "0.5f", "bar").
  static std::string value_of(t_object *d, const char *column, void *r) {
    t_atom av[16];
    t_atom_long ac = 16;
    jdataview_getcellvalue(d, gensym(column), r, &ac, av);
    if (ac == 16) return "(untouched)";
    std::string s;
    for (t_atom_long i = 0; i < ac; ++i) {
      char b[64];
      if (av[i].a_type == A_FLOAT)
        std::snprintf(b, sizeof b, "%gf", static_cast<double>(atom_getfloat(av + i)));
      else if (av[i].a_type == A_LONG)
        std::snprintf(b, sizeof b, "%ld", static_cast<long>(atom_getlong(av + i)));
      else
        std::snprintf(b, sizeof b, "%s", atom_getsym(av + i)->s_name);
      if (i) s += ' ';
      s += b;
    }
    return s;
  }
  // An edit of a cell as its component delivers it: a text parsed into atoms.
  static void edit(t_object *d, const char *column, void *r, const char *typed) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, typed);
    jdataview_setcellvalue(d, gensym(column), r, ac, av);
    if (av) sysmem_freeptr(av);
  }
  static void edit_long(t_object *d, const char *column, void *r, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    jdataview_setcellvalue(d, gensym(column), r, 1, &a);
  }
  // The component kind and options a cell asks for.
  static std::pair<t_atom_long, t_atom_long> component(t_object *d, const char *column, void *r) {
    t_celldesc desc;
    jdataview_celldesc(d, gensym(column), r, &desc);
    t_atom_long options = -1;
    const t_atom_long kind = jdataview_getcellcomponent(d, desc.col, desc.row, &options);
    return {kind, options};
  }
  // The names of the view's columns in order, each with its label when it differs ("1:3").
  static std::vector<std::string> columns(t_object *d) {
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(d); ++i) {
      t_object *c = jdataview_getnthcolumn(d, i);
      std::string s = jcolumn_getname(c)->s_name;
      t_symbol *label = jcolumn_getlabel(c);
      if (label && s != label->s_name) {
        s += ':';
        s += label->s_name;
      }
      v.push_back(s);
    }
    return v;
  }
  // The colour of a cell as "r g b a" with two decimals.
  static std::string colour(t_object *d, const char *column, void *r, t_atom_long odd) {
    t_jrgba c = {-1, -1, -1, -1};
    jdataview_getcellcolor(d, gensym(column), r, odd, &c);
    char b[96];
    std::snprintf(b, sizeof b, "%.2f %.2f %.2f %.2f", c.red, c.green, c.blue, c.alpha);
    return b;
  }
  // A window rectangle attribute of the storage as its four numbers.
  static std::vector<t_atom_long> rect(t_pattrstorage *x, const char *attr) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(reinterpret_cast<t_object *>(x), gensym(attr), &ac, &av);
    std::vector<t_atom_long> v;
    for (t_atom_long i = 0; i < ac; ++i) v.push_back(atom_getlong(av + i));
    if (av) sysmem_freeptr(av);
    return v;
  }
  // The "defrect" a window's patcher was made with.
  static std::vector<double> defrect(t_pattrwin *w) {
    double r[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(w->patcher, gensym("defrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
};

}  // namespace pvtest

#endif
