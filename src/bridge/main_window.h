// The main window as the back end asks it to come forward. The desktop shell
// registers its window among the managed states under this type; hosts
// without a window (the loopback bridge, tests) register none. The managed
// states are read and the window is used on the UI thread only.
#pragma once

namespace olvane::bridge {

class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
};

}  // namespace olvane::bridge
