// Objects of the toolkit layer kept from their first use until the toolkit shuts down: each goes
// with the toolkit's own objects deleted at shutdown, in the reverse order of their making, so
// that nothing of the toolkit is left for its leak check at exit. Asked for after a shutdown (a
// process that makes the toolkit again), the object is made again. Main thread.
//
//   juce::LookAndFeel &look() { return yol::keptUntilShutdown<MyLook>(); }
#ifndef YOL_JUCE_KEPT_H
#define YOL_JUCE_KEPT_H

#include <juce_events/juce_events.h>

namespace yol {

// The one T of the tag, made on first use with T's default constructor.
template <class T, class Tag = T>
T &keptUntilShutdown() {
  struct Holder final : juce::DeletedAtShutdown {
    T object;
    ~Holder() override { slot() = nullptr; }
    static Holder *&slot() {
      static Holder *held = nullptr;
      return held;
    }
  };
  if (!Holder::slot()) Holder::slot() = new Holder;
  return Holder::slot()->object;
}

}  // namespace yol

#endif
