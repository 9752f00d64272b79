// `kinora snapshot` with a theme that names an effect package: the package opens, the theme's
// frame is in the picture; a package that cannot be opened is reported and left out.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/media/image/ImageDecoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "tests/desktop/app/VerbTestSupport.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace kinora::desktop {
namespace {

const std::string kKinora = KINORA_EXECUTABLE;
const std::string kPackages = KINORA_PACKAGES_DIR;

class ThemeEffects : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        const test::CommandResult made = test::MakeSampleTheme(folder.File("theme"));
        ASSERT_EQ(made.exitCode, 0) << "the sample generator failed: " << made.output;
    }
    // The sample theme with `extra` merged in, written next to it.
    std::string Theme(const std::string& name, const nlohmann::json& extra) {
        std::ifstream in(folder.File("theme/sample-theme.json"));
        nlohmann::json theme = nlohmann::json::parse(in);
        theme.erase("masking");  // one picture all along: only the effect differs
        theme["transition"] = "none";
        theme.update(extra);
        const std::string path = folder.File("theme/" + name + ".json");
        std::ofstream(path) << theme.dump();
        return path;
    }
    kn::Image Snapshot(const std::string& theme, const std::string& out, std::string* output = nullptr) {
        const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " + test::Quote(theme) +
                                                       " --at 1.5 --size 180x320 -o " + test::Quote(out), true);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        if (output) *output = r.output;
        kn::DecodeResult d = kn::ImageDecoder::DecodeFile(out + "/snapshot-1.5.png");
        EXPECT_TRUE(d.Ok()) << d.error;
        return d.image;
    }
    test::ScratchFolder folder;
};

// Mean absolute difference of the RGB channels over a square of `size` at (x, y).
double Difference(const kn::Image& a, const kn::Image& b, int x0, int y0, int size) {
    double sum = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            const auto p = a.Pixel(x, y), q = b.Pixel(x, y);
            for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
        }
    return sum / (3.0 * size * size);
}

TEST_F(ThemeEffects, TheThemesFrameComesFromItsPackage) {
    const kn::Image plain = Snapshot(Theme("plain", nlohmann::json::object()), folder.File("plain"));
    const nlohmann::json framed = {{"frame", "FloralCorners"},  // keys are lower-cased by the panel
                                   {"framePath", {{"path", kPackages + "/frames.zip"}, {"isReload", true}}}};
    const kn::Image withFrame = Snapshot(Theme("framed", framed), folder.File("framed"));
    ASSERT_EQ(plain.width, 180);
    ASSERT_EQ(withFrame.width, 180);
    EXPECT_GT(Difference(plain, withFrame, 0, 0, 24), 20.0) << "the corner carries the frame";
    EXPECT_LT(Difference(plain, withFrame, 70, 130, 40), 6.0) << "the middle shows the picture";
}

TEST_F(ThemeEffects, APackageThatCannotBeOpenedIsReportedAndLeftOut) {
    const kn::Image plain = Snapshot(Theme("plain", nlohmann::json::object()), folder.File("plain"));
    const nlohmann::json missing = {{"frame", "floralcorners"},
                                    {"framePath", {{"path", "no-such-frames.zip"}, {"isReload", true}}}};
    std::string output;
    const kn::Image shot = Snapshot(Theme("missing", missing), folder.File("missing"), &output);
    EXPECT_NE(output.find("kinora snapshot: framePath.path: warning: no such file"), std::string::npos) << output;
    ASSERT_EQ(shot.width, 180);
    EXPECT_LT(Difference(plain, shot, 0, 0, 24), 3.0);
}

}  // namespace
}  // namespace kinora::desktop
