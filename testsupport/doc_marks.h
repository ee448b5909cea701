// Patcher files that tell when they are opened and freed: each holds one object box "docmark tag",
// whose object logs "open tag" when it is made and "free tag" when it is freed. For tests of what
// opens documents (the receiver's file messages, the desktop's walk, load-once files).
//
//   yoltest::DocMarks marks;                       // after the patcher model's set-up
//   std::string f = marks.write(tree, "a.yolpat", "a");
//   ... open f ...
//   EXPECT_EQ(marks.take(), (std::vector<std::string>{"open a"}));
#ifndef YOL_TESTSUPPORT_DOC_MARKS_H
#define YOL_TESTSUPPORT_DOC_MARKS_H

#include <string>
#include <vector>

#include "temp_tree.h"
#include "yol/ext_mess.h"

namespace yoltest {

class DocMarks {
 public:
  DocMarks();  // installs "docmark" in the object maker (once per program); clears the log
  // Writes a patcher file holding "docmark tag" at rel in the tree; answers its native path.
  std::string write(const TempTree &tree, const std::string &rel, const std::string &tag) const;
  // The log since the last take, emptied.
  std::vector<std::string> take();
  // The patcher whose mark has that tag and is still alive, or null.
  t_object *patcher_of(const std::string &tag) const;
};

}  // namespace yoltest

#endif
