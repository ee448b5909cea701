#!/usr/bin/env python3
"""Extract the list of exported kernel functions from the interface document.

Usage: extract_api_list.py <document.md> <out.txt>

The document's table of the exported interface is a run of bullet lines, one per group:

  - Group N, `machoglue_linkN_label`: E entries[, M names]; functions of ... Names: `a`, `b` (again), ...

Writes one line per entry, in binding order: the group (N_label) and the exported name, separated
by one space. A name marked "(again)" is a second entry of the same name and is written again
where it stands. The totals are checked: 27 groups, 1,678 entries, 1,672 distinct names, each
name in one group only; each group's entry count must match its heading.
"""

import re
import sys

GROUPS = 27
ENTRIES = 1678
NAMES = 1672

GROUP_RE = re.compile(r"^- Group (\d+), `machoglue_link(\d+)_(\w+)`: (\d+) entries(?:, (\d+) names)?;.*?Names: (.*)$")
ENTRY_RE = re.compile(r"`([A-Za-z_][A-Za-z0-9_]*)`( \(again\))?")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = []
    seen_group = {}
    for line in lines:
        m = GROUP_RE.match(line)
        if not m:
            continue
        num, num2, label, count, names, body = m.groups()
        if num != num2:
            sys.exit("group %s is bound by machoglue_link%s" % (num, num2))
        entries = []
        for e in ENTRY_RE.finditer(body.rstrip(".")):
            name, again = e.group(1), e.group(2)
            if again and name not in [n for n, _ in entries]:
                sys.exit("%s: marked again before its first entry" % name)
            entries.append((name, bool(again)))
        if len(entries) != int(count):
            sys.exit("group %s: %d entries, heading says %s" % (num, len(entries), count))
        distinct = len({n for n, _ in entries})
        if distinct != int(names or count):
            sys.exit("group %s: %d names, heading says %s" % (num, distinct, names or count))
        for name, _ in entries:
            g = seen_group.setdefault(name, num)
            if g != num:
                sys.exit("%s stands in groups %s and %s" % (name, g, num))
            out.append("%s_%s %s" % (num, label, name))
        if int(num) != len({l.split()[0] for l in out}):
            sys.exit("group %s out of order" % num)
    groups = {l.split()[0] for l in out}
    if len(groups) != GROUPS or len(out) != ENTRIES or len(seen_group) != NAMES:
        sys.exit("found %d groups, %d entries, %d names; expected %d, %d, %d"
                 % (len(groups), len(out), len(seen_group), GROUPS, ENTRIES, NAMES))
    with open(argv[2], "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
