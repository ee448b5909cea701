// Commands: the command record and its two tables, shortcuts, the command's own attributes that keep
// check marks in step, the enable query and the help text.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "menus/jmenu_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jclue.h"

namespace {

// A freed command leaves the tables, so that nothing finds it by its name or its fixed id.
void jcommand_free(t_jcommand *x) {
  t_jmenu_tables &t = jmenu_tables();
  t_object *o = nullptr;
  // The entry goes only if it is still this command's. When a second command was stored under the
  // same message, freeing the first must leave the second to be found.
  if (t.commands && hashtab_lookup(t.commands, x->message, &o) == YOL_ERR_NONE && o == &x->ob)
    hashtab_chuckkey(t.commands, x->message);
  if (t.ids) {  // its fixed id and the ids of entries still listed
    struct Found {
      t_jcommand *x;
      std::vector<t_symbol *> keys;
    } found{x, {}};
    // The keys are gathered first and removed after the walk, so the table does not change while
    // hashtab_funall runs over it.
    hashtab_funall(
        t.ids,
        [](void *entry, void *arg) -> t_ptr_int {
          auto *e = static_cast<t_hashtab_entry *>(entry);
          auto *f = static_cast<Found *>(arg);
          if (e->value == &f->x->ob) f->keys.push_back(e->key);
          return 0;
        },
        &found);
    for (t_symbol *k : found.keys) hashtab_chuckkey(t.ids, k);
  }
  // The list was flagged CONTAINER_FLAG_REF in jcommand_new, so freeing it leaves the menus
  // themselves alone.
  if (x->references) object_free(x->references);
  x->references = nullptr;
}

// Checks or unchecks the command entries of x that match the value, in every menu of its references.
void check_matching(t_jcommand *x, t_symbol *type, const t_atom *value, t_atom_long state) {
  const t_jmenu_syms &s = jmenu_syms();
  // Separators of meaning aside, an item with empty text would otherwise equal an unset name.
  if (type == s.name && atom_getsym(value) == s.empty) return;  // the empty symbol matches nothing
  for (t_atom_long r = 0, nr = linklist_getsize(x->references); r < nr; ++r) {
    auto *menu = static_cast<t_jmenu *>(linklist_getindex(x->references, r));
    for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
      t_jmenuitem *item = jmenu_getitem(menu, i);
      // A menu also holds items of other kinds and of other commands; their marks are not this
      // command's to change.
      if (item->kind != JMENUITEM_COMMAND || item->command != x) continue;
      bool match = false;
      if (type == s.index) {
        // The index counts from 0 over all items of the menu, not just over those of this command.
        match = i == atom_getlong(value);
      } else {
        char text[SYSMENU_TEXTSIZE];
        jmenuitem_gettext(item, text);
        if (type == s.name) {
          match = std::strcmp(text, atom_getsym(value)->s_name) == 0;
        } else {
          long number = 0;
          // Only the number at the start of the text counts: "512 samples" matches 512, while
          // "Off" yields no number and so does not match even the value 0.
          match = std::sscanf(text, "%ld", &number) == 1 && number == atom_getlong(value);
        }
      }
      // Items that don't match keep their marks, which is why attr_filter has to uncheck the old
      // value itself.
      if (match) jmenuitem_check(item, state);
    }
  }
}

// Runs when a declared attribute is set, while "get" still answers the old value. The old value's
// items are unchecked first and the new one's checked second; in the other order, setting the same
// value again would leave its item unchecked. Only the first atom is used, and the answer lets the
// set go on.
t_yol_err attr_filter(t_symbol *type, t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv) {
  auto *x = reinterpret_cast<t_jcommand *>(owner);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_method(attr, gensym("get"), owner, &ac, &av);
  if (ac > 0 && av) check_matching(x, type, av, 0);
  // The null pointer passed to "get" makes it allocate the atoms, so they are released here.
  if (av) sysmem_freeptr(av);
  if (argc > 0 && argv) check_matching(x, type, argv, 1);
  return YOL_ERR_NONE;
}

// A filter procedure is not told which kind of match it serves, so each kind has a small function
// that adds its symbol.
t_yol_err filter_name(t_object *o, t_object *a, t_atom_long c, t_atom *v) {
  return attr_filter(jmenu_syms().name, o, a, c, v);
}
t_yol_err filter_number(t_object *o, t_object *a, t_atom_long c, t_atom *v) {
  return attr_filter(jmenu_syms().number, o, a, c, v);
}
t_yol_err filter_index(t_object *o, t_object *a, t_atom_long c, t_atom *v) {
  return attr_filter(jmenu_syms().index, o, a, c, v);
}

// Gives the command one attribute for each dictionary among the atoms that has a name; other atoms
// and nameless dictionaries are skipped. Setting such an attribute later moves the check marks
// through attr_filter.
void declare_attributes(t_jcommand *x, t_atom_long count, t_atom *atoms) {
  const t_jmenu_syms &s = jmenu_syms();
  for (t_atom_long i = 0; i < count; ++i) {
    if (atom_gettype(atoms + i) != A_OBJ || !atoms[i].a_w.w_obj ||
        object_classname(atoms[i].a_w.w_obj) != gensym("dictionary"))
      continue;
    auto *d = reinterpret_cast<t_dictionary *>(atoms[i].a_w.w_obj);
    t_symbol *name = jmenu_dictionary_getsym(d, "name", s.empty, true);
    t_symbol *type = jmenu_dictionary_getsym(d, "type", s.empty, true);
    if (name == s.empty) continue;
    t_object *attr = attribute_new(
        name->s_name, gensym("atom"),
        ATTR_GET_OPAQUE | ATTR_SET_OPAQUE | ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, nullptr, nullptr);
    if (!attr) continue;
    object_addattr(&x->ob, attr);
    t_atom zero;
    // The starting 0 is stored before the filter is attached. The filter walks the references
    // list, which jcommand_new creates only after this function returns.
    atom_setlong(&zero, 0);
    object_attr_setvalueof(&x->ob, name, 1, &zero);
    // An unknown type still yields an attribute that holds a value, but without a filter it moves
    // no check marks.
    method filter = type == s.name     ? yol_method(filter_name)
                    : type == s.number ? yol_method(filter_number)
                    : type == s.index  ? yol_method(filter_index)
                                       : nullptr;
    if (filter) attr_addfilterset_proc(attr, filter);
  }
}

}  // namespace

// Must run before a command is made: jcommand_new allocates from the class kept here and stores
// into the commands table. Until the tables exist, jcommand_lookup and jcommand_fromid answer
// null.
void jcommand_initclass() {
  t_jmenu_tables &t = jmenu_tables();
  t_class *c = class_new("command", yol_method(jcommand_new), yol_method(jcommand_free), sizeof(t_jcommand),
                         nullptr, A_CANT, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_jcommand, obex)));
  class_register(CLASS_NOBOX, c);
  t.command_class = c;
  t.commands = jmenu_newtable();
  t.ids = jmenu_newtable();
}

YOL_BEGIN_C

void jcommand_parseshortcut(t_jshortcut *sc, const char *text) {
  if (!sc || !text) return;
  // Modifiers are a sum of 1, 2 and 4, found anywhere in the text and in lower case only.
  // "shift-alt-s" gives 1 + 2 = 3 with the key 's'.
  sc->modifiers = 0;
  if (std::strstr(text, "shift")) sc->modifiers += 1;
  if (std::strstr(text, "alt") || std::strstr(text, "opt")) sc->modifiers += 2;
  if (std::strstr(text, "ctrl")) sc->modifiers += 4;
  sc->set = 1;
  // Tested before the last character is taken, so "ctrl-del" gives modifiers 4 and the delete key
  // rather than 'l'.
  if (std::strstr(text, "del")) {
    sc->key = 9;
    sc->glyph = SYSMENU_GLYPH_DELETELEFT;
  } else {
    const size_t n = std::strlen(text);
    // Empty text gives key 0, and the length test keeps the index from running below the start.
    sc->key = n ? static_cast<signed char>(text[n - 1]) : 0;
    sc->glyph = 0;
  }
}

t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                         t_atom_long flags, t_atom_long navkey, t_symbol *icon, t_symbol *downicon,
                         t_symbol *caption, t_symbol *downcaption, t_symbol *cluename, t_atom_long attrcount,
                         t_atom *attrs) {
  // Makes sure that the class and tables used below are there, whoever creates the first command.
  jmenu_init();
  const t_jmenu_syms &s = jmenu_syms();
  auto *x = static_cast<t_jcommand *>(object_alloc(jmenu_tables().command_class));
  if (!x) return nullptr;
  // Absent names become the empty symbol, so later code can compare them and read s_name without a
  // null test. The icons and captions are stored as given and may stay null.
  auto sym = [&](t_symbol *v) { return v ? v : s.empty; };
  x->message = sym(message);
  x->label = sym(label);
  x->target = sym(target);
  x->enumtarget = sym(enumtarget);
  x->enummsg = sym(enummsg);
  x->invmsg = sym(invmsg);
  x->invlabel = sym(invlabel);
  x->icon = icon;
  x->downicon = downicon;
  x->caption = caption;
  x->downcaption = downcaption;
  x->cluename = sym(cluename);
  x->flags = flags;
  x->navkey = static_cast<t_int8>(navkey);
  if (shortcut && shortcut != s.empty) jcommand_parseshortcut(&x->shortcut, shortcut->s_name);
  // The checked flag only sets the starting state; the state is held apart from the flags.
  x->state = (flags & JCOMMAND_CHECKED) ? 1 : 0;
  if (attrcount > 0 && attrs) declare_attributes(x, attrcount, attrs);
  x->references = linklist_new();
  // The command only refers to the menus that show it and must not free them with the list.
  linklist_flags(x->references, CONTAINER_FLAG_REF);
  t_object *old = nullptr;
  // A duplicate is reported but not refused: the new command takes the name in the table, and the
  // old one is not freed here.
  if (hashtab_lookup(jmenu_tables().commands, x->message, &old) == YOL_ERR_NONE && old)
    post("jcommand_new: duplicate command for %s\n", x->message->s_name);
  hashtab_store(jmenu_tables().commands, x->message, &x->ob);
  return x;
}

t_jcommand *jcommand_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  const t_jmenu_syms &s = jmenu_syms();
  // The message is the command's key in the table, so an entry without one could not be looked up.
  if (!dictionary_hasentry(d, gensym("message"))) {
    error("jcommand: a command without \"message\" is left out");
    return nullptr;
  }
  t_atom_long flags = 0;
  // The "flags_mac" entry is read only when "flags" can't be; with neither, the flags remain 0.
  if (dictionary_getlong(d, gensym("flags"), &flags) != YOL_ERR_NONE)
    dictionary_getlong(d, gensym("flags_mac"), &flags);
  t_atom_long attrcount = 0;
  // Stays 0 and null when the entry is missing or not an atom array, and jcommand_new then
  // declares no attributes.
  t_atom *attrs = nullptr;
  if (dictionary_entryisatomarray(d, gensym("attributes")))
    dictionary_getatoms(d, gensym("attributes"), &attrcount, &attrs);
  // A command that names no target goes to s.yol. Missing icons and captions are passed as null,
  // the other missing texts as a symbol.
  return jcommand_new(jmenu_dictionary_getsym(d, "message", s.empty, true),
                      jmenu_dictionary_getsym_p(d, "label"),
                      jmenu_dictionary_getsym(d, "target", s.yol, false),
                      jmenu_dictionary_getsym(d, "enumtarget", s.empty, true),
                      jmenu_dictionary_getsym(d, "enummsg", s.empty, false),
                      jmenu_dictionary_getsym(d, "invmsg", s.empty, false),
                      jmenu_dictionary_getsym_p(d, "invlabel"), jmenu_dictionary_getsym_p(d, "shortcut"),
                      flags, jmenu_firstchar(jmenu_dictionary_getsym(d, "navkey", s.empty, false)),
                      jmenu_dictionary_getsym(d, "icon", nullptr, true),
                      jmenu_dictionary_getsym(d, "downicon", nullptr, true),
                      jmenu_dictionary_getsym(d, "caption", nullptr, true),
                      jmenu_dictionary_getsym(d, "downcaption", nullptr, true),
                      jmenu_dictionary_getsym(d, "cluename", s.empty, false), attrcount, attrs);
}

t_jcommand *jcommand_lookup(t_symbol *name) {
  t_object *o = nullptr;
  if (!name || !jmenu_tables().commands) return nullptr;
  return hashtab_lookup(jmenu_tables().commands, name, &o) == YOL_ERR_NONE ? reinterpret_cast<t_jcommand *>(o)
                                                                           : nullptr;
}

t_jcommand *jcommand_fromid(t_uint32 id) {
  t_object *o = nullptr;
  // An id of 0 means that there is none, so it is never looked up.
  if (!id || !jmenu_tables().ids) return nullptr;
  return hashtab_lookup(jmenu_tables().ids, jmenu_idkey(id), &o) == YOL_ERR_NONE
             ? reinterpret_cast<t_jcommand *>(o)
             : nullptr;
}

void jmenu_command_setid(t_symbol *name, t_uint32 id) {
  t_jcommand *x = jcommand_lookup(name);
  // The first holder keeps an id: a later request for the same one is ignored, as is an id of 0 or
  // an unknown name.
  if (!x || !id || jcommand_fromid(id)) return;
  x->id = id;
  hashtab_store(jmenu_tables().ids, jmenu_idkey(id), &x->ob);
}

void jcommand_setshortcut(t_jcommand *x, const char *text) {
  if (!x || !text) return;
  if (!*text) {
    // Empty text switches the shortcut off by its flag alone; the old key and modifiers stay in
    // the record, so readers must test the flag first.
    x->shortcut.set = 0;
    return;
  }
  jcommand_parseshortcut(&x->shortcut, gensym(text)->s_name);
}

t_atom_long jcommand_getenable(t_jcommand *x, t_object *owner) {
  if (!x) return -1;
  // A target equal to the owner symbol means the object passed in; any other target is whatever is
  // bound to that symbol at the moment, which may be nothing.
  t_object *receiver = x->target == jmenu_syms().owner ? owner : x->target->s_thing;
  // Without a receiver the answer is -1, the same as for a null command.
  if (!receiver) return -1;
  return jmenu_askupdate(receiver, x->message, false);
}

t_atom_long jmenu_command_getstate(t_symbol *name, t_int16 *state) {
  t_jcommand *x = jcommand_lookup(name);
  if (!x) return -1;
  // The state is optional, so a caller may pass null just to learn whether the command exists: 0
  // if so, -1 if not.
  if (state) *state = static_cast<t_int16>(x->state);
  return 0;
}

void jcommand_showclue(t_jcommand *x, const char *text) {
  if (!x) {
    // The help functions are tested before each call because they may be absent from the program.
    // With no command, the text on show is cleared.
    if (jclue_clear) jclue_clear();
    return;
  }
  // Help is looked up by the clue name, or by the message when the command has none.
  t_symbol *key = x->cluename == jmenu_syms().empty ? x->message : x->cluename;
  const char *head = nullptr;
  const char *body = nullptr;
  if (jclue_getmessage) jclue_getmessage("commands", key->s_name, &head, &body);
  // Clearing here keeps the previous command's help from staying on show beside a command that has
  // none.
  if (!body) {
    if (jclue_clear) jclue_clear();
    return;
  }
  // The heading comes from the help entry, else from the caller's text, else from the command's
  // label.
  if (!head || !*head) head = text ? text : x->label->s_name;
  if (jclue_writetext) jclue_writetext(0, head, body);
}

void jmenu_showcmdclue(t_uint32 id) {
  if (t_jcommand *x = jcommand_fromid(id)) jcommand_showclue(x, nullptr);
}

void jcommand_addreference(t_jcommand *x, t_jmenu *menu) {
  // A menu is listed once however many of its items show the command. A second entry would make
  // check_matching walk the menu twice and would outlive a single jcommand_deletereference.
  if (x && menu && linklist_objptr2index(x->references, menu) < 0) linklist_append(x->references, menu);
}

void jcommand_deletereference(t_jcommand *x, t_jmenu *menu) {
  // Takes the menu off the list without freeing it. This has to happen before a menu goes away,
  // since check_matching reads every menu still listed.
  if (x && menu) linklist_chuckobject(x->references, menu);
}

YOL_END_C
