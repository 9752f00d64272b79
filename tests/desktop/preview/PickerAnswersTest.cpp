/*
 * Checks how PickerAnswers replies to requests for pictures, music and videos, using what the user
 * gave or else the theme's own. Picture and video answers come back as JSON, so the tests parse
 * them with TextData and VideoData and compare fields rather than text. An empty optional means
 * there is nothing to offer, and a note tells of pictures left out.
 */
#include "desktop/preview/PickerAnswers.h"

#include <gtest/gtest.h>

#include "system/host/TextData.h"
#include "system/host/VideoData.h"

namespace kinora::desktop {
namespace {

// The url, caption and font differ between entries, so a test can tell which source each part of
// an answer came from.
ImageList Entry(const std::string& url, const std::string& text, const std::string& font) {
    ImageList e;
    e.url = url;
    e.text = text;
    e.fontName = font;
    e.x = "left";
    return e;
}

// A theme with two captioned pictures and music but no video; the fallback tests rely on that gap.
PluginResponse Theme() {
    PluginResponse theme;
    theme.id = "t";
    theme.audiopath = "/theme/music.mp3";
    theme.imageList = std::vector<ImageList>{Entry("/theme/a.jpg", "First", "exo"), Entry("/theme/b.jpg", "Second", "satisfy")};
    return theme;
}

// A missing answer is recorded as a failure and read as an empty TextData, so the optional is
// never dereferenced without a value.
TextData Read(const std::optional<std::string>& json) {
    EXPECT_TRUE(json.has_value());
    return json ? TextData::FromJson(*json) : TextData{};
}

TEST(PickerAnswersTest, GivenPicturesTakeTheCaptionsOfTheCurrentTextSetPlaceByPlace) {
    // The braces hold pictures, music and videos, in that order. Three pictures meet a text set
    // with a single entry, so the second and third have no caption to take.
    PickerAnswers pickers({{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}, {}, {}}, Theme());
    TextData current;
    current.equalizerText = "Happy day";
    current.imageList = std::vector<ImageList>{Entry("/old/x.jpg", "Edited", "sniglet")};
    std::string note;
    const TextData answer = Read(pickers.Images(current.ToJson(), 5, note));
    EXPECT_TRUE(note.empty());
    EXPECT_EQ(answer.equalizerText, "Happy day");
    ASSERT_TRUE(answer.imageList);
    ASSERT_EQ(answer.imageList->size(), 3u);
    EXPECT_EQ((*answer.imageList)[0].url, "/p/1.jpg");
    EXPECT_EQ((*answer.imageList)[0].text, "Edited");
    // Past the text set's entries: its first entry's style, no caption.
    EXPECT_EQ((*answer.imageList)[2].url, "/p/3.jpg");
    EXPECT_EQ((*answer.imageList)[2].text, "");
    EXPECT_EQ((*answer.imageList)[2].fontName, "sniglet");
}

TEST(PickerAnswersTest, WithoutGivenPicturesTheThemesOwnAreGivenAndAtMostTheAskedNumber) {
    PickerAnswers own({}, Theme());
    std::string note;
    TextData answer = Read(own.Images("", 5, note));
    ASSERT_EQ(answer.imageList->size(), 2u);
    EXPECT_EQ((*answer.imageList)[1].url, "/theme/b.jpg");
    EXPECT_EQ((*answer.imageList)[1].text, "Second");  // the theme's captions when the system sent none

    // Seven pictures against a limit of 5: the answer is cut, and the note must say so.
    PickerAnswers many({{"/1", "/2", "/3", "/4", "/5", "/6", "/7"}, {}, {}}, Theme());
    answer = Read(many.Images("", 5, note));
    EXPECT_EQ(answer.imageList->size(), 5u);
    EXPECT_NE(note.find("first 5 of 7"), std::string::npos) << note;
}

TEST(PickerAnswersTest, NoPicturesAnywhereOrAnUnreadableTextSet) {
    PickerAnswers none({}, PluginResponse{});
    std::string note;
    EXPECT_FALSE(none.Images("", 5, note).has_value());
    PickerAnswers given({{"/p/1.jpg"}, {}, {}}, PluginResponse{});
    // A limit of 0 gives no answer at all, even though a picture is there.
    EXPECT_FALSE(given.Images("", 0, note).has_value());
    // A text set that cannot be read loses its captions, not the pictures.
    const TextData answer = Read(given.Images("{not json", 5, note));
    ASSERT_EQ(answer.imageList->size(), 1u);
    EXPECT_EQ((*answer.imageList)[0].url, "/p/1.jpg");
}

TEST(PickerAnswersTest, MusicAndVideosAreGivenInTurnOrTheThemesOwn) {
    PickerAnswers pickers({{}, {"/m/1.mp3", "/m/2.mp3"}, {"/v/1.mp4"}}, Theme());
    // Each call moves on to the next file and wraps round after the last, so the third call gives
    // the first again.
    EXPECT_EQ(pickers.Music(), "/m/1.mp3");
    EXPECT_EQ(pickers.Music(), "/m/2.mp3");
    EXPECT_EQ(pickers.Music(), "/m/1.mp3");
    const std::optional<std::string> video = pickers.Video();
    ASSERT_TRUE(video);
    const VideoData choice = VideoData::FromJson(*video);
    EXPECT_EQ(choice.videoPath, "/v/1.mp4");
    EXPECT_EQ(choice.audioPath, "");  // the theme's own music goes with it

    // With nothing given, the theme's files step in.
    PickerAnswers own({}, Theme());
    EXPECT_EQ(own.Music(), "/theme/music.mp3");
    EXPECT_FALSE(own.Video().has_value());  // the theme names no video
    PluginResponse videoTheme = Theme();
    videoTheme.videopath = "/theme/clip.mp4";
    PickerAnswers ownVideo({}, videoTheme);
    ASSERT_TRUE(ownVideo.Video());
    // Neither the user nor the theme has music, so the answer is empty rather than an empty path.
    PickerAnswers silent({}, PluginResponse{});
    EXPECT_FALSE(silent.Music().has_value());
}

}  // namespace
}  // namespace kinora::desktop
