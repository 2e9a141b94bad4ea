#pragma once

// Tool-tip hints, as the forms describe them: a text on a form (the window's hint) and on any
// label (its own). The backend shows them with these rules and its own timers:
//
//   - shown below the pointer after it rests a pause in an area (a label, or the bare window),
//     a short pause when it moves on from an area whose hint was showing;
//   - hidden after a while, then kept away while the pointer stays in that area;
//   - hidden at once on leaving the area, on any button or key press, and when the window
//     loses activation; shown only while the application is active;
//   - no timer runs while the pointer rests after that, nor while nothing happens.
//
// The timings (500 ms, 50 ms, 2500 ms) belong to the backend, as the window system's own
// tool-tips do.
//
// Who calls it: the backends, from their pointer-move handling.

#include <string>

namespace platform {

class Form;
class Label;

// The hint of the area under the pointer: the label's own, or the form's when the label has
// none or there is no label.
const std::string& HintAt(const Form& form, const Label* label);

}  // namespace platform
