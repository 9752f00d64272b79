/*
 * Writes one MP4 from a copied video stream and music that is decoded, resampled and encoded to
 * AAC. A merge opens the inputs, settles the final length, opens a temporary output and then
 * advances whichever stream is behind until both are done. Music flows through decoder and
 * resampler into a sample FIFO, then in encoder-sized frames to the muxer, or into an EncodedSound
 * that a later merge can replay. The steps share one packet, so each leaves it empty for the next.
 * Failures travel as MediaError to the two entry points, and the destructor releases whatever was
 * opened.
 */
#include "desktop/media/MergeJob.h"
#include "engine/media/LocalMediaInput.h"

#include "desktop/media/Ffmpeg.h"
#include "desktop/media/MediaError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace kinora::desktop {
namespace {

void Require(int rc, const std::string& what) {
    if (rc < 0) throw MediaError(what + ": " + Ffmpeg::ErrorText(rc));
}

AVFormatContext* OpenInput(const std::string& path, const char* kind) {
    AVFormatContext* format = nullptr;
    int rc = kn::OpenLocalMediaInput(&format, path.c_str());
    if (rc < 0) throw MediaError(std::string("cannot open ") + kind + " file '" + path + "': " + Ffmpeg::ErrorText(rc));
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) {
        // The caller gets no pointer when this throws, so the context must be closed here.
        avformat_close_input(&format);
        throw MediaError(std::string("cannot read ") + kind + " file '" + path + "': " + Ffmpeg::ErrorText(rc));
    }
    return format;
}

int ChooseSampleRate(const AVCodec* codec, int wanted) {
    if (!codec->supported_samplerates) return wanted;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == wanted) return wanted;
    }
    return 44100;
}

// Size and change time of a file, to tell whether it changed since it was read.
bool FileStamp(const std::string& path, uintmax_t& bytes, int64_t& time) {
    std::error_code ec;
    bytes = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    time = static_cast<int64_t>(written.time_since_epoch().count());
    return true;
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    // The weakly canonical form resolves links and dots and also works for an output that does not
    // exist yet.
    auto pa = std::filesystem::weakly_canonical(a, ec1);
    auto pb = std::filesystem::weakly_canonical(b, ec2);
    if (ec1 || ec2) return a == b;
    return pa == pb;
}

}  // namespace

EncodedSound::~EncodedSound() {
    for (AVPacket*& p : packets) av_packet_free(&p);
    avcodec_parameters_free(&parameters);
}

MergeJob::MergeJob(const MergeRequest& request, const AudioVideoMerger::ProgressFn& onProgress,
                   const std::atomic<bool>* cancel)
    : request_(request), onProgress_(onProgress), cancel_(cancel) {}

// Runs after success as well as failure and copes with a job that stopped half way, since the free
// functions accept null. The output is closed before its temporary file is removed.
MergeJob::~MergeJob() {
    if (out_ && out_->pb) avio_closep(&out_->pb);
    avformat_free_context(out_);
    if (tempCreated_) {
        std::error_code ec;
        std::filesystem::remove(tempPath_, ec);
    }
    avformat_close_input(&videoIn_);
    avformat_close_input(&audioIn_);
    avcodec_free_context(&decoder_);
    avcodec_free_context(&encoder_);
    swr_free(&resampler_);
    if (fifo_) av_audio_fifo_free(fifo_);
    if (converted_) av_freep(&converted_[0]);
    av_freep(&converted_);
    av_packet_free(&packet_);
    av_frame_free(&decoded_);
    av_frame_free(&encodeFrame_);
}

MediaResult MergeJob::Run() {
    try {
        Ffmpeg::RouteLogs();
        if (SamePath(request_.videoPath, request_.outputPath)) {
            throw MediaError("the merged video cannot replace the recorded video '" + request_.videoPath + "'");
        }
        packet_ = av_packet_alloc();
        decoded_ = av_frame_alloc();
        OpenVideo();
        if (request_.soundOff) audioDone_ = true;
        else OpenAudio();
        if (!request_.soundOff && request_.encoded.valid()) {
            // The sound encoded ahead serves when this merge would encode exactly that: the
            // whole music (the video is the longer), from the same file, at the same rate.
            std::shared_ptr<const EncodedSound> sound = request_.encoded.get();
            uintmax_t bytes = 0;
            int64_t time = 0;
            // cutVideo_ without a fade is how OpenAudio marks music used to its end. The tests run
            // left to right, so a null sound is not read, and the file is stamped only when the
            // rest matches.
            if (sound && sound->audioPath == request_.audioPath && sound->bitRateKbps == request_.audioBitRateKbps &&
                cutVideo_ && fadeSamples_ == 0 && sound->samples == targetSamples_ &&
                sound->parameters->sample_rate == encoder_->sample_rate &&
                sound->parameters->ch_layout.nb_channels == encoder_->ch_layout.nb_channels &&
                FileStamp(request_.audioPath, bytes, time) && bytes == sound->fileBytes && time == sound->fileTime) {
                replayHold_ = std::move(sound);
                replay_ = replayHold_.get();
            }
        }
        // The output comes after the replay decision because it takes its audio parameters from
        // either the kept sound or the opened encoder.
        OpenOutput();
        ReportProgress();
        while (!(videoDone_ && audioDone_)) {
            Check();
            // The stream that is behind goes first, video on a tie, which keeps the two
            // interleaved in the file: with video at 1.00 s and audio at 0.98 s, the audio steps.
            // Once one is done the other runs alone.
            if (!videoDone_ && (audioDone_ || videoSeconds_ <= AudioSeconds())) CopyVideoPacket();
            else if (replay_) ReplayAudio();
            else StepAudio();
            ReportProgress();
        }
        // The trailer writes the MP4 index, and closing can report a delayed write error, so both
        // must succeed before the file is renamed.
        Require(av_write_trailer(out_), "cannot complete the merged video '" + request_.outputPath + "'");
        Require(avio_closep(&out_->pb), "cannot complete the merged video '" + request_.outputPath + "'");
        std::error_code ec;
        std::filesystem::rename(tempPath_, request_.outputPath, ec);
        if (ec) throw MediaError("cannot move the merged video to '" + request_.outputPath + "': " + ec.message());
        tempCreated_ = false;
        if (onProgress_) onProgress_(100);
        return MediaResult::Success(request_.outputPath);
    } catch (const MediaError& e) {
        return MediaResult::Failure(e.what());
    }
}

void MergeJob::Check() {
    // Called between steps, so a cancel takes effect once the current step is over and unwinds
    // like a failure.
    if (cancel_ && cancel_->load()) throw MediaError("the merge was cancelled");
}

void MergeJob::OpenVideo() {
    videoIn_ = OpenInput(request_.videoPath, "video");
    videoIndex_ = av_find_best_stream(videoIn_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) throw MediaError("video file '" + request_.videoPath + "' has no video stream");
    const AVStream* stream = videoIn_->streams[videoIndex_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        videoDuration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (videoIn_->duration != AV_NOPTS_VALUE && videoIn_->duration > 0) {
        videoDuration_ = static_cast<double>(videoIn_->duration) / AV_TIME_BASE;
    }
    if (!(videoDuration_ > 0.0)) throw MediaError("video file '" + request_.videoPath + "' has no known length");
    // Time stamps may start above zero; CopyVideoPacket subtracts this offset so that its
    // positions count from 0.
    if (stream->start_time != AV_NOPTS_VALUE) {
        videoStart_ = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
    }
    videoEnd_ = videoDuration_;
}

void MergeJob::OpenAudio() {
    audioIn_ = OpenInput(request_.audioPath, "audio");
    const AVCodec* decoderCodec = nullptr;
    audioIndex_ = av_find_best_stream(audioIn_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderCodec, 0);
    if (audioIndex_ < 0 || !decoderCodec) {
        throw MediaError("audio file '" + request_.audioPath + "' has no audio stream that can be decoded");
    }
    const AVStream* stream = audioIn_->streams[audioIndex_];
    decoder_ = avcodec_alloc_context3(decoderCodec);
    Require(avcodec_parameters_to_context(decoder_, stream->codecpar), "cannot read audio file '" + request_.audioPath + "'");
    decoder_->pkt_timebase = stream->time_base;
    Require(avcodec_open2(decoder_, decoderCodec, nullptr), "cannot decode audio file '" + request_.audioPath + "'");

    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac) throw MediaError("cannot encode audio: this FFmpeg has no AAC encoder");
    encoder_ = avcodec_alloc_context3(aac);
    int inputRate = decoder_->sample_rate > 0 ? decoder_->sample_rate : 44100;
    encoder_->sample_rate = ChooseSampleRate(aac, inputRate);
    av_channel_layout_default(&encoder_->ch_layout, decoder_->ch_layout.nb_channels == 1 ? 1 : 2);
    encoder_->sample_fmt = aac->sample_fmts ? aac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    encoder_->bit_rate = static_cast<int64_t>(request_.audioBitRateKbps) * 1000;
    // One tick per sample, so a frame's time stamp is simply the count of samples before it.
    encoder_->time_base = AVRational{1, encoder_->sample_rate};

    // The music's own length: the video is cut to it when it is the shorter (no silent tail, no
    // frames past the music); music longer than the video is cut and fades out over its last
    // second. A length the file does not state counts as longer.
    double musicSeconds = -1.0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        musicSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (audioIn_->duration != AV_NOPTS_VALUE && audioIn_->duration > 0) {
        musicSeconds = static_cast<double>(audioIn_->duration) / AV_TIME_BASE;
    }
    constexpr double kTolerance = 0.001;
    // Lengths within a millisecond count as equal and lead to neither a cut nor a fade. Music of
    // 9.5 s against a 10 s video sets the end to 9.5 s; at 48000 Hz the target below is then
    // 456000 samples.
    if (musicSeconds > 0.0 && musicSeconds < videoDuration_ - kTolerance) {
        cutVideo_ = true;
        videoEnd_ = musicSeconds;
    }
    targetSamples_ = std::llround(videoEnd_ * encoder_->sample_rate);
    // Music of 12 s against a 10 s video at 44100 Hz keeps 441000 samples and fades the last
    // 44100; a video under a second fades throughout.
    if (!(musicSeconds > 0.0) || musicSeconds > videoDuration_ + kTolerance)
        fadeSamples_ = std::min<int64_t>(targetSamples_, encoder_->sample_rate);
}

void MergeJob::OpenOutput() {
    std::filesystem::path folder = std::filesystem::path(request_.outputPath).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        const bool exists = std::filesystem::exists(folder, ec);
        throw MediaError("cannot write the merged video '" + request_.outputPath + "': '" + folder.string() +
                         (exists ? "' is not a folder" : "' does not exist"));
    }
    tempPath_ = Ffmpeg::TemporaryPathFor(request_.outputPath);
    // The format is named outright because the temporary name ends in ".part", from which FFmpeg
    // could not guess it.
    Require(avformat_alloc_output_context2(&out_, nullptr, "mp4", tempPath_.c_str()), "cannot set up an MP4 file");

    const AVStream* inVideo = videoIn_->streams[videoIndex_];
    outVideo_ = avformat_new_stream(out_, nullptr);
    if (!outVideo_) throw MediaError("cannot set up the video stream");
    Require(avcodec_parameters_copy(outVideo_->codecpar, inVideo->codecpar), "cannot copy the video stream");
    // The source container's tag may not be valid in MP4; zero lets the muxer choose its own.
    outVideo_->codecpar->codec_tag = 0;
    // This is only a hint: avformat_write_header may change a stream's time base, which is why
    // packets are rescaled to the output stream's value before writing.
    outVideo_->time_base = inVideo->time_base;
    outVideo_->avg_frame_rate = inVideo->avg_frame_rate;

    if (replay_) {
        outAudio_ = avformat_new_stream(out_, nullptr);
        if (!outAudio_) throw MediaError("cannot set up the audio stream");
        Require(avcodec_parameters_copy(outAudio_->codecpar, replay_->parameters), "cannot set up the audio stream");
        outAudio_->time_base = replay_->timeBase;
    } else if (encoder_) {
        // Must be set before the encoder opens: MP4 keeps the codec's setup data in its header
        // rather than in the packets.
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        OpenAudioEncoder();
        outAudio_ = avformat_new_stream(out_, nullptr);
        if (!outAudio_) throw MediaError("cannot set up the audio stream");
        Require(avcodec_parameters_from_context(outAudio_->codecpar, encoder_), "cannot set up the audio stream");
        outAudio_->time_base = encoder_->time_base;
    }

    Require(avio_open(&out_->pb, tempPath_.c_str(), AVIO_FLAG_WRITE),
            "cannot write the merged video '" + request_.outputPath + "'");
    // Set as soon as the file is open, so that a failure from here on, the header included,
    // removes it.
    tempCreated_ = true;
    Require(avformat_write_header(out_, nullptr), "cannot write the merged video '" + request_.outputPath + "'");
}

// Opens the encoder that OpenAudio configured, then sets up the FIFO and the one frame reused for
// each encode. The frame size is known only after avcodec_open2, hence the order.
void MergeJob::OpenAudioEncoder() {
    Require(avcodec_open2(encoder_, encoder_->codec, nullptr), "cannot start the AAC encoder");
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, encoder_->frame_size * 4);
    encodeFrame_ = av_frame_alloc();
    if (!fifo_ || !encodeFrame_) throw MediaError("out of memory for audio");
    encodeFrame_->format = encoder_->sample_fmt;
    encodeFrame_->sample_rate = encoder_->sample_rate;
    encodeFrame_->nb_samples = encoder_->frame_size;
    Require(av_channel_layout_copy(&encodeFrame_->ch_layout, &encoder_->ch_layout), "out of memory for audio");
    Require(av_frame_get_buffer(encodeFrame_, 0), "out of memory for audio");
}

// Runs the audio half of a merge into memory. StepAudio does the same work as in a merge, but
// keep_ sends the packets to the EncodedSound. A MediaError, a cancel included, gives null and
// frees the partial sound.
std::shared_ptr<const EncodedSound> MergeJob::EncodeSoundOnly() {
    try {
        Ffmpeg::RouteLogs();
        packet_ = av_packet_alloc();
        decoded_ = av_frame_alloc();
        auto sound = std::make_shared<EncodedSound>();
        sound->audioPath = request_.audioPath;
        sound->bitRateKbps = request_.audioBitRateKbps;
        // Stamped before the file is read, so a change made during the encoding shows up when a
        // merge compares the stamps.
        if (!FileStamp(request_.audioPath, sound->fileBytes, sound->fileTime)) return nullptr;
        // As against a video longer than any music: the whole music, no fade.
        videoDuration_ = videoEnd_ = std::numeric_limits<double>::max();
        OpenAudio();
        if (!cutVideo_ || fadeSamples_ > 0) return nullptr;  // the file states no length
        // The flags the MP4 output gives the encoder in a merge.
        const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
        if (!mp4) return nullptr;
        if (mp4->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        OpenAudioEncoder();
        sound->parameters = avcodec_parameters_alloc();
        if (!sound->parameters) return nullptr;
        Require(avcodec_parameters_from_context(sound->parameters, encoder_), "cannot set up the audio stream");
        sound->timeBase = encoder_->time_base;
        keep_ = sound.get();
        while (!audioDone_) {
            Check();
            StepAudio();
            // One entry per step, even when the encoder returned no packet, so a replay moves the
            // audio clock by the same amounts and interleaves alike. Packet ends of 0, 1, 2 mean
            // that the first step gave none.
            sound->steps.push_back({samplesSent_, sound->packets.size()});
        }
        keep_ = nullptr;
        sound->samples = targetSamples_;
        sound->skippedPackets = skippedPackets_;
        return sound;
    } catch (const MediaError&) {
        // The local sound is already destroyed here, so the pointer would dangle.
        keep_ = nullptr;
        return nullptr;
    }
}

// One step of the sound encoded ahead: the packets the encoder gave at that step of a merge
// that encodes, written as that merge writes them.
void MergeJob::ReplayAudio() {
    const EncodedSound::Step& step = replay_->steps[replayStep_];
    // packetsEnd is exclusive and cumulative: with ends 0, 1, 3 the third step writes packets 1
    // and 2.
    const size_t begin = replayStep_ == 0 ? 0 : replay_->steps[replayStep_ - 1].packetsEnd;
    for (size_t i = begin; i < step.packetsEnd; ++i) {
        // The kept packets stay untouched, because writing consumes the new reference and
        // rescaling changes only this packet's fields.
        Require(av_packet_ref(packet_, replay_->packets[i]), "out of memory for audio");
        av_packet_rescale_ts(packet_, replay_->timeBase, outAudio_->time_base);
        packet_->stream_index = outAudio_->index;
        Require(av_interleaved_write_frame(out_, packet_), "cannot write the merged video '" + request_.outputPath + "'");
    }
    samplesSent_ = step.samplesSent;
    skippedPackets_ = replay_->skippedPackets;
    if (++replayStep_ == replay_->steps.size()) audioDone_ = true;
}

// Copies the next packet of the chosen video stream, passing over those of other streams, and
// moves the video clock. The end of the file or the cut finishes the video and sets its clock to
// the full length, so progress no longer waits for it.
void MergeJob::CopyVideoPacket() {
    for (;;) {
        int rc = av_read_frame(videoIn_, packet_);
        if (rc == AVERROR_EOF) {
            videoDone_ = true;
            videoSeconds_ = videoEnd_;
            return;
        }
        Require(rc, "cannot read video file '" + request_.videoPath + "'");
        if (packet_->stream_index == videoIndex_) break;
        av_packet_unref(packet_);
    }
    const AVRational inBase = videoIn_->streams[videoIndex_]->time_base;
    int64_t stamp = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
    // Cutting a copied stream: everything from the first packet (in decoding order) that shows
    // at or past the end is left out, so no kept picture refers to one that is gone.
    if (cutVideo_ && stamp != AV_NOPTS_VALUE &&
        static_cast<double>(stamp) * av_q2d(inBase) - videoStart_ >= videoEnd_ - 1e-6) {
        // With a 1/30 s time base, start 0 and an end of 9.5 s, stamp 285 is cut, since 285 / 30 =
        // 9.5, and 284 is kept. The microsecond of slack absorbs rounding.
        av_packet_unref(packet_);
        videoDone_ = true;
        videoSeconds_ = videoEnd_;
        return;
    }
    if (stamp != AV_NOPTS_VALUE) {
        double end = static_cast<double>(stamp + packet_->duration) * av_q2d(inBase) - videoStart_;
        // max keeps the clock from running back when pictures arrive out of display order; min
        // keeps the last one from overshooting the end.
        videoSeconds_ = std::max(videoSeconds_, std::min(end, videoEnd_));
    }
    av_packet_rescale_ts(packet_, inBase, outVideo_->time_base);
    packet_->stream_index = outVideo_->index;
    packet_->pos = -1;
    Require(av_interleaved_write_frame(out_, packet_), "cannot write the merged video '" + request_.outputPath + "'");
}

// Gathers input until a full encoder frame is ready or the music ends, encodes at most one frame,
// then flushes the encoder once the target is reached or the ended input has left the FIFO empty.
void MergeJob::StepAudio() {
    const int frameSize = encoder_->frame_size;
    while (av_audio_fifo_size(fifo_) < frameSize && !audioInputDone_) PullAudio();
    const int64_t remaining = targetSamples_ - samplesSent_;
    const int available = av_audio_fifo_size(fifo_);
    // With 1024 per frame, 5000 available and 440 still wanted, 440 are taken. Fewer than a full
    // frame therefore marks the last one.
    const int samples = static_cast<int>(std::min<int64_t>({frameSize, available, remaining}));
    if (samples > 0) EncodeAudio(samples);
    if (samplesSent_ >= targetSamples_ || (audioInputDone_ && av_audio_fifo_size(fifo_) == 0)) {
        // A null frame starts the flush; the encoder may hold back packets that must be out before
        // the trailer is written.
        Require(avcodec_send_frame(encoder_, nullptr), "cannot encode audio");
        DrainAudioEncoder();
        audioDone_ = true;
    }
}

// Feeds one packet to the decoder and moves the frames it yields through Convert into the FIFO. It
// may add nothing, as with a packet of another stream, so StepAudio calls it in a loop.
void MergeJob::PullAudio() {
    int rc = av_read_frame(audioIn_, packet_);
    // A damaged tail (a truncated file) ends the music like its end does; a damaged packet
    // inside it is left out, as players do.
    if (rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA || rc == AVERROR(EIO)) {
        avcodec_send_packet(decoder_, nullptr);
        audioInputDone_ = true;
    } else {
        Require(rc, "cannot read audio file '" + request_.audioPath + "'");
        if (packet_->stream_index != audioIndex_) {
            av_packet_unref(packet_);
            return;
        }
        rc = avcodec_send_packet(decoder_, packet_);
        av_packet_unref(packet_);
        if (rc == AVERROR_INVALIDDATA) ++skippedPackets_;
        else if (rc != AVERROR(EAGAIN)) Require(rc, "cannot decode audio file '" + request_.audioPath + "'");
    }
    for (;;) {
        rc = avcodec_receive_frame(decoder_, decoded_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc == AVERROR_INVALIDDATA) {
            ++skippedPackets_;
            continue;
        }
        Require(rc, "cannot decode audio file '" + request_.audioPath + "'");
        Convert(decoded_);
        av_frame_unref(decoded_);
    }
    if (audioInputDone_ && resampler_) Convert(nullptr);  // the resampler's delayed samples
}

// Resamples one decoded frame to the encoder's format and appends it to the FIFO; null flushes
// what the resampler holds. The resampler is built from the first frame, which carries the format,
// rate and layout the decoder really produced.
void MergeJob::Convert(const AVFrame* frame) {
    if (!resampler_) {
        if (!frame) return;
        AVChannelLayout inLayout{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
        else Require(av_channel_layout_copy(&inLayout, &frame->ch_layout), "out of memory for audio");
        int rc = swr_alloc_set_opts2(&resampler_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate,
                                     &inLayout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        Require(rc, "cannot convert the audio of '" + request_.audioPath + "'");
        Require(swr_init(resampler_), "cannot convert the audio of '" + request_.audioPath + "'");
    }
    const int inputSamples = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples still delayed inside the resampler, so the buffer sized
    // from it can take the whole conversion.
    const int needed = swr_get_out_samples(resampler_, inputSamples);
    if (needed <= 0) return;
    if (needed > convertedCapacity_) {
        if (converted_) av_freep(&converted_[0]);
        av_freep(&converted_);
        Require(av_samples_alloc_array_and_samples(&converted_, nullptr, encoder_->ch_layout.nb_channels, needed,
                                                   encoder_->sample_fmt, 0),
                "out of memory for audio");
        convertedCapacity_ = needed;
    }
    const uint8_t** input = frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr;
    int produced = swr_convert(resampler_, converted_, convertedCapacity_, input, inputSamples);
    Require(produced, "cannot convert the audio of '" + request_.audioPath + "'");
    if (produced > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), produced) < produced) {
        throw MediaError("out of memory for audio");
    }
}

// Moves samples from the FIFO into the shared frame, fades them if needed and encodes them. The
// count must lie between 1 and the frame size and not exceed what the FIFO holds.
void MergeJob::EncodeAudio(int samples) {
    const int frameSize = encoder_->frame_size;
    const bool shortFrameAllowed = (encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // The encoder may still hold a reference to the previous contents, so writing needs a buffer
    // of its own.
    Require(av_frame_make_writable(encodeFrame_), "out of memory for audio");
    encodeFrame_->nb_samples = frameSize;
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(encodeFrame_->data), samples) < samples) {
        throw MediaError("cannot convert the audio of '" + request_.audioPath + "'");
    }
    if (samples < frameSize) {
        // A codec that accepts a short last frame gets the true count; otherwise silence fills the
        // rest, where samples of an earlier frame may remain.
        if (shortFrameAllowed) encodeFrame_->nb_samples = samples;
        else av_samples_set_silence(encodeFrame_->data, samples, frameSize - samples,
                                    encoder_->ch_layout.nb_channels, encoder_->sample_fmt);
    }
    if (fadeSamples_ > 0) FadeOut(samples);
    encodeFrame_->pts = samplesSent_;
    samplesSent_ += samples;
    Require(avcodec_send_frame(encoder_, encodeFrame_), "cannot encode audio");
    DrainAudioEncoder();
}

// A linear fade to silence over the last fadeSamples_ of the music kept.
void MergeJob::FadeOut(int samples) {
    // With a target of 441000 and a fade of 44100 the fade starts at 396900, and frames that end
    // there or earlier are left alone.
    const int64_t fadeStart = targetSamples_ - fadeSamples_;
    if (samplesSent_ + samples <= fadeStart) return;
    const int channels = encoder_->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(encoder_->sample_fmt) != 0;
    if (av_get_packed_sample_fmt(encoder_->sample_fmt) != AV_SAMPLE_FMT_FLT) return;  // AAC takes floats
    for (int i = 0; i < samples; ++i) {
        const int64_t n = samplesSent_ + i;
        if (n < fadeStart) continue;
        // With those numbers sample 396900 has gain 1, and sample 418950, with 22050 left, has
        // 0.5.
        const float gain = std::clamp(static_cast<float>(targetSamples_ - n) / static_cast<float>(fadeSamples_), 0.0f, 1.0f);
        for (int c = 0; c < channels; ++c) {
            float* plane = reinterpret_cast<float*>(encodeFrame_->data[planar ? c : 0]);
            // Planar data has one array per channel. Packed data interleaves them, so in stereo,
            // sample 5 of channel 1 sits at 5 * 2 + 1 = 11.
            plane[planar ? i : i * channels + c] *= gain;
        }
    }
}

void MergeJob::DrainAudioEncoder() {
    for (;;) {
        int rc = avcodec_receive_packet(encoder_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        Require(rc, "cannot encode audio");
        if (keep_) {
            AVPacket* kept = av_packet_clone(packet_);
            av_packet_unref(packet_);
            if (!kept) throw MediaError("out of memory for audio");
            keep_->packets.push_back(kept);
            continue;
        }
        av_packet_rescale_ts(packet_, encoder_->time_base, outAudio_->time_base);
        packet_->stream_index = outAudio_->index;
        Require(av_interleaved_write_frame(out_, packet_), "cannot write the merged video '" + request_.outputPath + "'");
    }
}

double MergeJob::AudioSeconds() const {
    // Finished sound counts as the full length even if it came up short, so progress then follows
    // the video alone. With the sound off this also avoids the encoder, which was never created.
    if (audioDone_) return videoEnd_;
    return static_cast<double>(samplesSent_) / encoder_->sample_rate;
}

void MergeJob::ReportProgress() {
    double done = request_.soundOff ? videoSeconds_ : std::min(videoSeconds_, AudioSeconds());
    // The slower stream sets the pace: video at 6 s and audio at 5 s of a 10 s result give 50.
    int percent = static_cast<int>(std::floor(100.0 * done / videoEnd_));
    percent = std::clamp(percent, 0, 99);  // 100 only once the file is in place
    if (percent <= lastProgress_) return;
    lastProgress_ = percent;
    if (onProgress_) onProgress_(percent);
}

}  // namespace kinora::desktop
