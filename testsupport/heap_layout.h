// Where blocks lie against each other: for tests of the kernel heap's placement.
#ifndef YOL_TESTSUPPORT_HEAP_LAYOUT_H
#define YOL_TESTSUPPORT_HEAP_LAYOUT_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace yoltest {

// The records that lie between two neighbouring objects at most `near` bytes apart (objects made one
// after another by one thread come from one stretch of a chunk, 8 kB): none when the records are
// carved apart from the objects. Objects far apart (from other chunks, wherever the system put
// them) say nothing either way.
inline std::vector<const void *> records_among(const std::vector<const void *> &objects,
                                               const std::vector<const void *> &records,
                                               std::uintptr_t near = 8192) {
  std::vector<std::uintptr_t> at;
  for (const void *o : objects) at.push_back(reinterpret_cast<std::uintptr_t>(o));
  std::sort(at.begin(), at.end());
  std::vector<const void *> among;
  for (const void *r : records) {
    const auto a = reinterpret_cast<std::uintptr_t>(r);
    const auto above = std::upper_bound(at.begin(), at.end(), a);
    if (above == at.begin() || above == at.end()) continue;
    if (*above - *(above - 1) <= near) among.push_back(r);
  }
  return among;
}

}  // namespace yoltest

#endif
