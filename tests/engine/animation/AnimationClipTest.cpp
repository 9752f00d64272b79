/*
 * Feeds JSON text to kn::AnimationClip::Read and checks both outcomes. One test reads a valid clip
 * and looks at what the reader made of its paths, scale values, material programs and event order.
 * The other gives it one broken clip after another and searches the error string for words that
 * locate the fault. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimationClip.h"

namespace {

TEST(AnimationClip, ReadsTracksKeysEventsAndMaterials) {
    std::string error;
    // The closing key of the material track is an empty name, which the reader accepts although
    // "materials" has no such entry. An undeclared name such as "m" is refused in the test below.
    auto clip = kn::AnimationClip::Read(R"({"name": "wipe", "length": 1,
        "materials": {"reveal": "programs/reveal.frag"},
        "tracks": [
          {"path": "Mask", "property": "fillAmount", "keys": [{"t": 0, "v": 0, "ease": "inOutCubic"}, {"t": 1, "v": 1}]},
          {"path": ".", "property": "scale", "keys": [{"t": 0, "v": 2}]},
          {"path": "A/B", "property": "color", "keys": [{"t": 0.5, "v": [1, 0, 0, 0.5]}]},
          {"path": "A", "property": "material", "keys": [{"t": 0, "v": "reveal"}, {"t": 1, "v": ""}]},
          {"path": "A", "property": "material.progress", "keys": [{"t": 0, "v": 0}]}],
        "events": [{"t": 1, "call": "Copy"}, {"t": 0.2, "call": "Early"}]})",
                                        "/assets/transitions", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "wipe");
    ASSERT_EQ(clip->tracks.size(), 5u);
    EXPECT_EQ(clip->tracks[0].keys[0].ease, kn::Ease::InOutCubic);
    EXPECT_EQ(clip->tracks[1].path, "");
    EXPECT_EQ(clip->tracks[1].keys[0].v[1], 2.0f) << "a single number scales both ways";
    EXPECT_EQ(clip->tracks[2].keys[0].v[3], 0.5f);
    EXPECT_EQ(clip->tracks[4].property, kn::ClipProperty::MaterialFloat);
    // The part of "material.progress" after the dot is split off as the parameter; the part before
    // it selects MaterialFloat.
    EXPECT_EQ(clip->tracks[4].parameter, "progress");
    ASSERT_EQ(clip->materials.size(), 1u);
    // Program paths are taken relative to the folder given as Read's second argument, so
    // "programs/reveal.frag" gains "/assets/transitions/" in front.
    EXPECT_EQ(clip->materials[0].program, "/assets/transitions/programs/reveal.frag");
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].call, "Early") << "events in time order";
}

TEST(AnimationClip, RefusesWhatItCannotPlayAndSaysWhere) {
    struct Case {
        const char* json;
        // Piece of the message that must appear; matching a substring leaves the rest of the
        // wording free.
        const char* where;
    };
    for (const Case& k : {
             // Times are held against the clip's length: with length 1, a key at 2 and an event at
             // 1.5 are refused, while the event at exactly 1 in the test above is accepted.
             Case{"{", "not JSON"},
             Case{R"({"length": 1})", "\"name\" is missing"},
             Case{R"({"name": "a", "length": 0})", "length"},
             Case{R"({"name": "a", "length": 1, "extra": 1})", "unknown key \"extra\""},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "glow", "keys": [{"t": 0, "v": 1}]}]})",
                  "tracks[0].property: unknown property \"glow\""},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "alpha", "keys": [{"t": 2, "v": 1}]}]})",
                  "tracks[0].keys[0]: t 2"},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "alpha", "keys": [{"t": 0.5, "v": 1}, {"t": 0.2, "v": 0}]}]})",
                  "tracks[0].keys[1]: keys go in rising time"},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "position", "keys": [{"t": 0, "v": [1]}]}]})",
                  "tracks[0].keys[0].v: a list of 2 numbers"},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "alpha", "keys": [{"t": 0, "v": 1, "ease": "wobble"}]}]})",
                  "unknown curve \"wobble\""},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "material", "keys": [{"t": 0, "v": "m"}]}]})",
                  "material \"m\" is not one of the clip's"},
             Case{R"({"name": "a", "length": 1, "tracks": [{"path": "x", "property": "active", "keys": [{"t": 0, "v": 1}]}]})",
                  "true or false"},
             Case{R"({"name": "a", "length": 1, "events": [{"t": 1.5, "call": "Copy"}]})", "events[0].t: outside"},
             Case{R"({"name": "a", "length": 1, "events": [{"t": 1, "call": ""}]})", "events[0].call"},
         }) {
        std::string error;
        EXPECT_FALSE(kn::AnimationClip::Read(k.json, "", error)) << k.json;
        EXPECT_NE(error.find(k.where), std::string::npos) << k.json << "\n  said: " << error;
    }
}

}  // namespace
