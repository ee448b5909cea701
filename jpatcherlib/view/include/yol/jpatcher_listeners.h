// The three listeners every patcher component starts with: inlet and outlet assistance, the sizing
// feedback and the signal probe. Until their overlays exist they hear everything and do nothing;
// each deletes itself when its component announces its end, as every listener of a component does.
#ifndef YOL_JPATCHER_LISTENERS_H
#define YOL_JPATCHER_LISTENERS_H

#include "yol/jpatcher_layers.h"

// A listener that lives as long as the component it was made for.
class SelfDeletingPatcherComponentListener : public PatcherComponentListener {
 public:
  explicit SelfDeletingPatcherComponentListener(PatcherComponentBase *component = nullptr)
      : component_(component) {}
  void freeingPatcherComponent(PatcherComponentBase *) override { delete this; }
  PatcherComponentBase *getPatcherComponent() const { return component_; }

 private:
  PatcherComponentBase *component_;
};

class AssistancePatcherComponentListener : public SelfDeletingPatcherComponentListener {};

class SizingPatcherComponentListener : public SelfDeletingPatcherComponentListener {
 public:
  using SelfDeletingPatcherComponentListener::SelfDeletingPatcherComponentListener;
};

class SignalProbePatcherComponentListener : public SelfDeletingPatcherComponentListener {
 public:
  using SelfDeletingPatcherComponentListener::SelfDeletingPatcherComponentListener;
};

#endif
