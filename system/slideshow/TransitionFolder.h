#pragma once
// Where the transition clips (one JSON file per transition, named by it) and their programs
// are read from: KINORA_TRANSITION_DIR when set, else assets/transitions of the source tree
// this was built from. Read at run time, so a designer's change shows without a rebuild.
#include <string>

namespace kinora {

std::string TransitionFolder();

}  // namespace kinora
