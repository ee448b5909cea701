// Nested modal loops. Every modal window of the program (the colour picker, the text dialogs, the
// modal text editor) enters its loop through jmodal_run, so that tests can close any of them with a
// result of their choosing, from inside the loop, the way a user would or directly.
//
//   jmodal_sethook([](juce::Component &c) { c.exitModalState(1); });  // tests only
//   int result = jmodal_run(*dialog);  // 1: the hook closed it with 1
//   jmodal_sethook(nullptr);
#ifndef YOL_JMODAL_H
#define YOL_JMODAL_H

#include <functional>

namespace juce {
class Component;
}

// Runs the component's nested modal loop (entering its modal state first when it is not modal yet)
// and answers the result with which the loop was closed. Main thread only; timers and queued
// main-thread work still run during the loop.
int jmodal_run(juce::Component &component);

// Installs a function called once on the message thread inside every later modal loop, as soon as
// its component is modal; null removes it. The function may close the loop at once
// (component.exitModalState(result)) or start something that closes it later (key presses through
// the peer, a timer); a loop that nothing closes runs on.
void jmodal_sethook(std::function<void(juce::Component &)> hook);

#endif
