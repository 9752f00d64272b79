#pragma once
// The back of a page being turned over from the bottom-right corner, drawn by its program
// (pageturn's "flap", programs/flap.frag). The program works in screen space from the fold
// alone and leaves every pixel outside one strip untouched: the strip between the fold line
// and the flap's far edge plus its shadow. So the quad drawn is that strip, turned along the
// fold and a couple of pixels larger all round, instead of the whole screen: the same pixels for
// a fraction of the rasteriser's work. Nothing is drawn before the page starts to turn or once
// the fold has left the screen. Without a material, a renderer, an open pass or a `progress`
// float the quad is the whole rectangle, as any image's.
// The fold here is the program's: the corner (1, 0), the direction (-1, 0.8), the reach over
// the far corners and the flap's extent (fold + 0.05 of the width for its shadow). A change to
// either side must change both (the strip test compares them pixel for pixel). Main thread.
#include <string>

#include "engine/ui/Graphic.h"

namespace kinora {

class PageFlap : public kn::ComponentBase<PageFlap, kn::Graphic> {
public:
    std::string TypeName() const override { return "PageFlap"; }

    bool BuildQuad(kn::Quad& quad) const override;

    // The strip for a progress of the turn on a target of `target` pixels, as the quad's
    // geometry in target pixels (its parent transform turned along the fold); false when no
    // pixel of the flap shows.
    static bool Strip(float progress, kn::Vec2 target, kn::Quad& quad);
};

}  // namespace kinora
