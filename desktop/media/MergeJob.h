#pragma once
// One merge of a video file with an audio file, run start to end on the calling thread.
// AudioVideoMerger is the public face; this class holds the FFmpeg state of a single run.
#include "desktop/media/AudioVideoMerger.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVCodecParameters;
struct AVPacket;
struct AVFrame;
struct AVAudioFifo;
struct SwrContext;

namespace kinora::desktop {

// AAC packets of a whole piece of music as a merge's audio encoder produces them, in the
// encoder's time base, grouped by the step of the merge that produced them, so that a merge
// replaying them makes the same file as one that encodes.
struct EncodedSound {
    std::string audioPath;
    int bitRateKbps = 0;
    uintmax_t fileBytes = 0;  // the file as it was encoded: a changed file is encoded again
    int64_t fileTime = 0;
    int64_t samples = 0;  // the samples encoded: the whole music
    int64_t skippedPackets = 0;
    AVCodecParameters* parameters = nullptr;
    AVRational timeBase{0, 1};
    struct Step {
        int64_t samplesSent;  // the merge's count after this step
        size_t packetsEnd;    // packets [previous end, this end) came out in this step
    };
    std::vector<Step> steps;  // the last one drains the encoder
    std::vector<AVPacket*> packets;
    ~EncodedSound();
};

class MergeJob {
public:
    MergeJob(const MergeRequest& request, const AudioVideoMerger::ProgressFn& onProgress,
             const std::atomic<bool>* cancel);
    ~MergeJob();
    MergeJob(const MergeJob&) = delete;
    MergeJob& operator=(const MergeJob&) = delete;

    // Never throws: every failure comes back as a result with its reason.
    MediaResult Run();
    // The sound only, kept as packets (AudioVideoMerger::EncodeSound); null on any failure.
    std::shared_ptr<const EncodedSound> EncodeSoundOnly();
    // The merge used the sound encoded ahead (tests).
    bool UsedEncodedSound() const { return replay_ != nullptr; }

private:
    void Check();
    void OpenVideo();
    void OpenAudio();
    void OpenOutput();
    void CopyVideoPacket();
    void StepAudio();
    void ReplayAudio();
    void PullAudio();
    void Convert(const AVFrame* frame);
    void EncodeAudio(int samples);
    void FadeOut(int samples);
    void DrainAudioEncoder();
    void OpenAudioEncoder();
    void ReportProgress();
    double AudioSeconds() const;

    MergeRequest request_;
    const AudioVideoMerger::ProgressFn& onProgress_;
    const std::atomic<bool>* cancel_;
    std::string tempPath_;
    bool tempCreated_ = false;
    int lastProgress_ = -1;

    AVFormatContext* videoIn_ = nullptr;
    int videoIndex_ = -1;
    double videoDuration_ = 0.0;   // seconds
    double videoStart_ = 0.0;      // seconds, the stream's first timestamp
    double videoSeconds_ = 0.0;    // end of the video copied so far
    double videoEnd_ = 0.0;        // seconds of video kept: its length, or the music's when shorter
    bool cutVideo_ = false;        // the music is shorter: the video stops where it ends
    bool videoDone_ = false;

    AVFormatContext* audioIn_ = nullptr;
    int audioIndex_ = -1;
    AVCodecContext* decoder_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    uint8_t** converted_ = nullptr;  // planar conversion buffer
    int convertedCapacity_ = 0;      // samples per channel
    int64_t targetSamples_ = 0;      // audio samples that cover the video
    int64_t fadeSamples_ = 0;        // > 0: the music is cut short and fades out over these last samples
    int64_t skippedPackets_ = 0;     // damaged audio packets left out
    int64_t samplesSent_ = 0;
    bool audioInputDone_ = false;
    bool audioDone_ = false;

    AVFormatContext* out_ = nullptr;
    AVStream* outVideo_ = nullptr;
    AVStream* outAudio_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVFrame* encodeFrame_ = nullptr;

    EncodedSound* keep_ = nullptr;           // encoding the sound only: packets are kept here
    const EncodedSound* replay_ = nullptr;   // replaying the sound encoded ahead
    std::shared_ptr<const EncodedSound> replayHold_;
    size_t replayStep_ = 0;
};

}  // namespace kinora::desktop
