#!/usr/bin/env python3
"""Generate the common symbols table from its list of texts.

Usage: gen_common_symbols.py <common_symbols.txt> <outdir>

The list is prose: entries of the form  N "text"  separated by ", " or ". ", and a few entries
written in words:  N (one space character)  and  N (the empty symbol).  Inside a quoted text a
backslash before a double quote or a backslash stands for that character.

Writes
  <outdir>/yol/commonsyms.h            the public header (table record, global, _sym_ macros)
  <outdir>/common_symbols_table.inc    the texts in table order, as C string literals

The positions are an interface that plug-ins are built against: they must run 1, 2, 3 ... without
a gap or a repeat, and the table may only grow at its end. Anything else stops the build.
"""

import os
import re
import sys

# Positions that exist today; a shorter list would move symbols that plug-ins index by position.
MIN_ENTRIES = 1454

# The fixed value of word 0.
WORD0_VALUE = 500

# Entries written in words instead of a quoted text.
WORDED_ENTRIES = {
    "one space character": " ",
    "the empty symbol": "",
}

# Field names of texts that are not identifiers on their own.
NAMED_TEXTS = {
    "": "nothing",
    " ": "space",
    ",": "comma",
    ";": "semicolon",
    "-": "hyphen",
    "_preset": "underscore_preset",
    "<default>": "angle_default",
    "<none>": "angle_none",
}

# Characters of a text that become an underscore in its field name.
SEPARATORS = "- ."


class ListError(Exception):
    pass


def parse_entries(text):
    """Return the list of (position, symbol text) in the order they are written."""
    entry = re.compile(r'(\d+)\s+(?:"((?:[^"\\]|\\.)*)"|\(([^()]*)\))')
    separator = re.compile(r"\s*[,.]\s*|\s*\Z")
    entries = []
    pos = 0
    # Skip leading white space only; anything else before the first entry is an error.
    while pos < len(text) and text[pos].isspace():
        pos += 1
    while pos < len(text):
        m = entry.match(text, pos)
        if not m:
            raise ListError("unreadable entry at offset %d: %r" % (pos, text[pos:pos + 40]))
        number = int(m.group(1))
        if m.group(2) is not None:
            sym = re.sub(r"\\(.)", r"\1", m.group(2))
        else:
            words = m.group(3).strip()
            if words not in WORDED_ENTRIES:
                raise ListError("entry %d: unknown description (%s)" % (number, words))
            sym = WORDED_ENTRIES[words]
        entries.append((number, sym))
        pos = m.end()
        s = separator.match(text, pos)
        if s is None or (s.end() == pos and pos < len(text)):
            raise ListError("entry %d: expected ',' or '.' after it, found %r" % (number, text[pos:pos + 20]))
        pos = s.end()
    return entries


def check_positions(entries):
    for index, (number, sym) in enumerate(entries):
        if number != index + 1:
            raise ListError("entry %r has position %d where %d was expected "
                            "(positions must run 1, 2, 3 ... in order)" % (sym, number, index + 1))
    if len(entries) < MIN_ENTRIES:
        raise ListError("the list has %d entries; it must keep all %d existing positions"
                        % (len(entries), MIN_ENTRIES))


def base_name(sym):
    if sym in NAMED_TEXTS:
        return NAMED_TEXTS[sym]
    out = []
    for i, ch in enumerate(sym):
        if ch.isascii() and (ch.isalnum() or ch == "_"):
            out.append(ch)
        elif ch in SEPARATORS:
            out.append("_")
        elif ch == "#" and i == 0:
            out.append("pound_")
        else:
            raise ListError("no field name rule for the text %r (character %r); add one to NAMED_TEXTS"
                            % (sym, ch))
    name = "".join(out)
    if not name or "__" in name or name.startswith("_") or name.endswith("_"):
        raise ListError("the text %r gives the field name %r; add a rule to NAMED_TEXTS" % (sym, name))
    return name


def field_names(entries):
    """One field name per entry; a name that is already taken gets the next free number."""
    names = []
    taken = set()
    for _, sym in entries:
        base = base_name(sym)
        name = base
        n = 2
        # "delete", "delete2"; a name ending in a digit takes "_2" so that it stays readable.
        joiner = "_" if base[-1].isdigit() else ""
        while name in taken:
            name = "%s%s%d" % (base, joiner, n)
            n += 1
        taken.add(name)
        names.append(name)
    return names


def c_literal(sym):
    out = ['"']
    for ch in sym:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= code < 127:
            out.append(ch)
        else:
            for byte in ch.encode("utf-8"):
                out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def comment_text(sym):
    # Kept printable and free of comment terminators.
    return sym.replace("*/", "* /").replace("\\", "\\\\") if sym else ""


def write_file(path, content):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(tmp, path)


def make_header(entries, names):
    count = len(entries)
    lines = []
    w = lines.append
    w("// Generated by tools/gen_common_symbols.py from core/obj/common_symbols.txt. Do not edit.")
    w("//")
    w("// The common symbols table: frequently used symbols made once at start-up. Plug-ins are built")
    w("// against the word positions of this table, so a position never changes; the table only grows")
    w("// at its end. Word 0 holds the value %d; word i (1 to %d) holds one symbol." % (WORD0_VALUE, count))
    w("#ifndef YOL_COMMONSYMS_H")
    w("#define YOL_COMMONSYMS_H")
    w("")
    w('#include "yol/ext_prefix.h"')
    w("")
    w("YOL_BEGIN_C")
    w("")
    w("#define COMMON_SYMBOLS_COUNT %d       // symbols in the table (words 1 to COMMON_SYMBOLS_COUNT)" % count)
    w("#define COMMON_SYMBOLS_WORD0 %d        // the value of word 0" % WORD0_VALUE)
    w("")
    w("// Every word is pointer-sized.")
    w("typedef struct _common_symbols_table {")
    w("  t_ptr_int version;  // word 0: COMMON_SYMBOLS_WORD0")
    for (number, sym), name in zip(entries, names):
        w("  t_symbol *s_%s;  // %d \"%s\"" % (name, number, comment_text(sym)))
    w("} t_common_symbols_table;")
    w("")
    w("// Word positions, for code that indexes the table as an array of words.")
    w("enum e_common_symbols_position {")
    for (number, _), name in zip(entries, names):
        w("  COMMON_SYMBOLS_POS_%s = %d," % (name, number))
    w("  COMMON_SYMBOLS_POS_END = %d" % (count + 1))
    w("};")
    w("")
    w("// The table, built at start-up and never changed afterwards.")
    w("extern t_common_symbols_table *_common_symbols;")
    w("")
    w("// Returns the table, building it first if it does not exist yet.")
    w("t_common_symbols_table *common_symbols_gettable(void);")
    w("")
    w("YOL_END_C")
    w("")
    for name in names:
        w("#define _sym_%s (_common_symbols->s_%s)" % (name, name))
    w("")
    w("#endif")
    return "\n".join(lines) + "\n"


def make_inc(entries):
    lines = ["// Generated by tools/gen_common_symbols.py from core/obj/common_symbols.txt. Do not edit.",
             "// The texts of the common symbols table, word 1 first."]
    for number, sym in entries:
        lines.append("%s,  // %d" % (c_literal(sym), number))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: gen_common_symbols.py <common_symbols.txt> <outdir>\n")
        return 2
    src, outdir = argv[1], argv[2]
    try:
        with open(src, "r", encoding="utf-8") as f:
            text = f.read()
        entries = parse_entries(text)
        check_positions(entries)
        names = field_names(entries)
    except (OSError, ListError) as e:
        sys.stderr.write("gen_common_symbols.py: %s: %s\n" % (src, e))
        return 1
    os.makedirs(os.path.join(outdir, "yol"), exist_ok=True)
    write_file(os.path.join(outdir, "yol", "commonsyms.h"), make_header(entries, names))
    write_file(os.path.join(outdir, "common_symbols_table.inc"), make_inc(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
