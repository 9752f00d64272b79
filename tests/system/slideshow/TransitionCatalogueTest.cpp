// Every authored transition, rendered: slot 0 red, slot 1 green. In the middle of the clip the
// frame shows both pictures, at its end only slot 1 (now in slot 0 too), and Copy ran exactly
// once. The frames also go on contact sheets, build/transitions-contact-sheet-N.png (one row a
// transition, in name order, at 0, 20, 40, 60, 80 % of the clip and at its end), for people to
// judge them by eye.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "system/slideshow/TransitionFolder.h"
#include "tests/engine/media/image/TestImages.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

constexpr int kW = 180, kH = 320;  // the fixture's camera image
constexpr int kColumns = 6, kRowsPerSheet = 9, kCell = 2;  // cells are half size

// A picture of one hue with a pattern that shows movement: diagonal bands and a ring.
kn::Image Patterned(int hue) {
    kn::Image image = kn::Image::Blank(90, 160);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool band = ((x + (hue ? -y : y) + 400) / 12) % 2 == 0;
            const float dx = static_cast<float>(x) - 45.0f, dy = static_cast<float>(y) - 60.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r > 18.0f && r < 26.0f;
            uint8_t strong = ring ? 250 : band ? 220 : 170;
            uint8_t weak = ring ? 120 : 20;
            image.SetPixel(x, y, hue == 0 ? std::array<uint8_t, 4>{strong, weak, weak, 255}
                                          : std::array<uint8_t, 4>{weak, strong, weak, 255});
        }
    return image;
}

struct Means {
    double red = 0, green = 0;  // mean channel values over the frame, 0 … 255
};
Means Measure(const kn::Image& frame) {
    Means m;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const auto p = frame.Pixel(x, y);
            m.red += p[0];
            m.green += p[1];
        }
    const double n = static_cast<double>(frame.width) * frame.height;
    m.red /= n;
    m.green /= n;
    return m;
}

class TransitionCatalogue : public SlideshowFixture {
protected:
    bool WithGpu() const override { return true; }
    void SetUp() override {
        SlideshowFixture::SetUp();
        if (IsSkipped()) return;
        token = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ++copies; });
        // Only the frames looked at are drawn.
        ui->SetScreenShown(false);
        red = SlidePicture(OwnedSprite::FromImage(Patterned(0)));
        green = SlidePicture(OwnedSprite::FromImage(Patterned(1)));
    }
    void TearDown() override {
        ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);
        SlideshowFixture::TearDown();
    }
    kn::Image Frame() {
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*slideshow.camera, image));
        return image;
    }
    void Place() {
        c->ShowPicture(0, red);
        c->ShowPicture(1, green);
        Drawn();
    }
    // A frame whose camera image is drawn (and can be read).
    void Drawn() {
        ui->RequestCameraImages();
        engine.Step();
    }

    SlidePicture red, green;
    int copies = 0;
    ThemeImagesChanged::Token token = 0;
};

TEST_F(TransitionCatalogue, EveryTransitionRevealsSlotOneAndCopiesOnce) {
    auto set = kn::AnimationClipSet::LoadFolder(TransitionFolder());
    ASSERT_GE(set->clips.size(), 46u);
    kn::AnimationPlayer& player = *slideshow.animator;

    Place();
    const Means slot0 = Measure(Frame());
    c->ShowPicture(0, green);
    Drawn();
    const Means slot1 = Measure(Frame());
    ASSERT_GT(slot0.red, slot1.red + 100);
    ASSERT_GT(slot1.green, slot0.green + 100);
    // How much of each picture a frame shows, 0 … 1: the frame's mean red and green as a mix of
    // the two pictures' own means (black counts as neither).
    const double det = slot0.red * slot1.green - slot1.red * slot0.green;
    auto OldShare = [&](const Means& m) { return (m.red * slot1.green - slot1.red * m.green) / det; };
    auto NewShare = [&](const Means& m) { return (slot0.red * m.green - m.red * slot0.green) / det; };

    std::vector<kn::Image> sheet;
    kn::LogCapture log;
    for (size_t index = 0; index < set->clips.size(); ++index) {
        const kn::AnimationClip& clip = *set->clips[index];
        SCOPED_TRACE(clip.name);
        Place();
        copies = 0;
        ASSERT_TRUE(player.SetTrigger(clip.name));
        const int frames = static_cast<int>(std::lround(clip.length * 60.0));
        // Fades through a colour cover both pictures at the very middle: they are looked at a
        // tenth of the clip before and after it.
        const bool throughColour = clip.name.rfind("fade", 0) == 0 && clip.name != "fade";
        const std::vector<int> middle = throughColour ? std::vector<int>{frames * 4 / 10, frames * 6 / 10}
                                                      : std::vector<int>{frames / 2};
        Means seen;
        std::vector<kn::Image> row;
        auto sheetColumn = [&](int k) {
            for (int col = 0; col < kColumns - 1; ++col)
                if (k == frames * col / (kColumns - 1) + (col == 0 ? 1 : 0)) return true;
            return false;
        };
        for (int k = 1; k < frames; ++k) {
            const bool inMiddle = std::find(middle.begin(), middle.end(), k) != middle.end();
            if (inMiddle || sheetColumn(k))
                Drawn();
            else
                engine.Step();
            if (inMiddle) {
                const Means m = Measure(Frame());
                seen.red = std::max(seen.red, OldShare(m));
                seen.green = std::max(seen.green, NewShare(m));
            }
            if (sheetColumn(k)) row.push_back(Frame());
            ASSERT_TRUE(player.IsPlaying()) << "ended early, at frame " << k;
        }
        EXPECT_EQ(copies, 0) << "Copy before the end";
        engine.Step();  // the clip's end: Copy, then rest
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(copies, 1);
        EXPECT_GT(seen.red, 0.1) << "the old picture is gone by the middle";
        EXPECT_GT(seen.green, 0.1) << "the new picture is not in sight by the middle";
        Drawn();
        const kn::Image end = Frame();
        const Means after = Measure(end);
        EXPECT_LT(OldShare(after), 0.03) << "the old picture still shows after the end";
        EXPECT_GT(NewShare(after), 0.97) << "the new picture does not fill the frame after the end";
        EXPECT_EQ(c->SlotSprite(0).texture, green.sprite().texture);
        row.push_back(end);
        row.resize(kColumns);
        for (kn::Image& frame : row) sheet.push_back(std::move(frame));
    }
    EXPECT_TRUE(log.Texts(kn::LogLevel::Error).empty()) << log.Texts(kn::LogLevel::Error).front();
    EXPECT_TRUE(log.Texts(kn::LogLevel::Warning).empty()) << log.Texts(kn::LogLevel::Warning).front();

    // Contact sheets of kRowsPerSheet transitions each, cells at half size with a dark gap.
    const int cw = kW / kCell, ch = kH / kCell, gap = 4;
    const size_t rows = sheet.size() / kColumns;
    for (size_t first = 0, page = 1; first < rows; first += kRowsPerSheet, ++page) {
        const int n = static_cast<int>(std::min<size_t>(kRowsPerSheet, rows - first));
        kn::Image out = kn::Image::Blank(kColumns * (cw + gap) + gap, n * (ch + gap) + gap);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.SetPixel(x, y, {24, 24, 28, 255});
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < kColumns; ++col) {
                const kn::Image& f = sheet[(first + static_cast<size_t>(r)) * kColumns + static_cast<size_t>(col)];
                if (f.width != kW) continue;
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x)
                        out.SetPixel(gap + col * (cw + gap) + x, gap + r * (ch + gap) + y, f.Pixel(x * kCell, y * kCell));
            }
        const std::string path = std::string(KINORA_BUILD_DIR) + "/transitions-contact-sheet-" + std::to_string(page) + ".png";
        const std::vector<uint8_t> png = kn::test::EncodePng(out);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    std::ofstream names(std::string(KINORA_BUILD_DIR) + "/transitions-contact-sheet.txt");
    for (size_t i = 0; i < set->clips.size(); ++i)
        names << "sheet " << i / kRowsPerSheet + 1 << " row " << i % kRowsPerSheet + 1 << ": " << set->clips[i]->name << "\n";
}

// The names the examples and the list in docs/ use are the clips there are, and every clip is
// listed; names are lower case, one word.
TEST(TransitionNames, ExamplesAndDocsNameExactlyTheClips) {
    const char* source = std::getenv("KINORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto set = kn::AnimationClipSet::LoadFolder(TransitionFolder());
    auto read = [&](const std::string& relative) {
        std::ifstream file(std::string(source) + "/" + relative);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const nlohmann::json catalogue = nlohmann::json::parse(read("examples/sample-catalogue.json"));
    std::set<std::string> listed;
    for (const auto& entry : catalogue.at("imageTransitions")) listed.insert(entry.at("key").get<std::string>());
    const nlohmann::json theme = nlohmann::json::parse(read("examples/sample-theme.json"));
    std::vector<std::string> used = theme.at("masking").get<std::vector<std::string>>();
    used.push_back(theme.at("transition").get<std::string>());
    const std::string docs = read("docs/transitions.md");
    for (const auto& clip : set->clips) {
        EXPECT_TRUE(listed.count(clip->name)) << clip->name << " is not in the sample catalogue";
        EXPECT_NE(docs.find("| `" + clip->name + "` |"), std::string::npos) << clip->name << " is not in docs/transitions.md";
        EXPECT_TRUE(std::all_of(clip->name.begin(), clip->name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
            << clip->name;
    }
    for (const std::string& name : listed)
        EXPECT_TRUE(name == "none" || set->Find(name)) << "the catalogue lists " << name << ", which has no clip";
    for (const std::string& name : used) EXPECT_TRUE(set->Find(name)) << "the sample theme uses " << name;
}

}  // namespace
}  // namespace kinora::test
