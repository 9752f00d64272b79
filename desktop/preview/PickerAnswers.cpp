/*
 * Answers picker requests from the command line's files, falling back on the theme's own when none
 * of that kind were given. Images puts the pictures into entries taken from the current text set
 * or the theme and changes no state. Music and Video each step through their list with a counter
 * of their own.
 */
#include "desktop/preview/PickerAnswers.h"

#include <algorithm>

#include "system/host/RecordError.h"
#include "system/host/TextData.h"
#include "system/host/VideoData.h"

namespace kinora::desktop {

std::optional<std::string> PickerAnswers::Images(const std::string& textSet, int maxCount, std::string& note) const {
    note.clear();
    std::vector<std::string> pictures = files_.images;
    if (pictures.empty() && theme_.imageList)
        for (const ImageList& entry : *theme_.imageList)
            if (entry.url && !entry.url->empty()) pictures.push_back(*entry.url);
    if (pictures.empty() || maxCount <= 0) return std::nullopt;
    if (pictures.size() > static_cast<size_t>(maxCount)) {
        // Built before the cut, since it reports the full count: 12 pictures with a maxCount of 10
        // read "first 10 of 12".
        note = "only the first " + std::to_string(maxCount) + " of " + std::to_string(pictures.size()) +
               " pictures are given (the system asks for at most " + std::to_string(maxCount) + ")";
        pictures.resize(static_cast<size_t>(maxCount));
    }
    TextData current;
    if (!textSet.empty()) {
        try {
            current = TextData::FromJson(textSet);
        } catch (const RecordError&) {
            current = TextData{};  // an unreadable text set gives no captions, the pictures still go
        }
    }
    const std::vector<ImageList> none;
    // A list present in the text set wins even when it is empty; the pictures then get default
    // entries, not the theme's styles.
    const std::vector<ImageList>& entries = current.imageList ? *current.imageList
                                            : theme_.imageList  ? *theme_.imageList
                                                                : none;
    TextData answer;
    answer.equalizerText = current.equalizerText;
    answer.imageList.emplace();
    for (size_t i = 0; i < pictures.size(); ++i) {
        ImageList entry;
        // With 2 entries and 3 pictures, the first two keep their own entries and the third copies
        // entry 0 with its text cleared.
        if (i < entries.size()) {
            entry = entries[i];
        } else if (!entries.empty()) {
            entry = entries.front();
            entry.text = "";
        }
        entry.url = pictures[i];
        answer.imageList->push_back(std::move(entry));
    }
    return answer.ToJson();
}

std::optional<std::string> PickerAnswers::Music() {
    // The counter keeps growing and the remainder wraps it: two files are given as 0, 1, 0.
    if (!files_.music.empty()) return files_.music[nextMusic_++ % files_.music.size()];
    if (theme_.audiopath && !theme_.audiopath->empty()) return *theme_.audiopath;
    return std::nullopt;
}

std::optional<std::string> PickerAnswers::Video() {
    VideoData choice;
    if (!files_.videos.empty()) choice.videoPath = files_.videos[nextVideo_++ % files_.videos.size()];
    else if (theme_.videopath && !theme_.videopath->empty()) choice.videoPath = *theme_.videopath;
    else return std::nullopt;
    choice.audioPath = "";  // the theme's own music
    return choice.ToJson();
}

}  // namespace kinora::desktop
