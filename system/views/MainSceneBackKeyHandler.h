#pragma once
// The host's back key, as the views see it. The first rule that applies wins:
//   1. the editing screen is in transition-editing mode: leave that mode; nothing else;
//   2. a recording runs: show the recording-cancel dialog; nothing else;
//   3. the view stack is empty: show the exit view (which pushes itself);
//   4. the top view is the base view ("ViewAnimation"): show the exit view; otherwise hide and
//      pop the top view, pop the next one and show it again (it pushes itself back). Finding the
//      stack empty on the way ends the step quietly.
namespace kinora {

class MainSceneBackKeyHandler {
public:
    static void HideView();
};

}  // namespace kinora
