// Starting Qt inside a process that did not plan on it: only when a display answers, with
// the application object made on first use and kept until the process ends.
#pragma once

namespace zel::ui {

// True when a QApplication runs (one that was already there, or one made now); false when no
// display answers, in which case Qt is not started at all (its platform plugin would abort).
bool startGui();

}  // namespace zel::ui
