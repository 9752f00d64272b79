/*
 * Answers named host operations by recording frames to an MP4, merging that video with music and
 * measuring durations, and logs each call with its outcome. CallStatic hands a call to Dispatch,
 * which checks the arguments against one table before a handler runs. A recording goes from
 * initCapturingDemo through startCapturing and renderFrame to stopCapturing, and mergeAudioVideo
 * can then reuse sound encoded meanwhile. Slow work runs on worker threads that post to a shared
 * queue, which DeliverMessages empties into the sink.
 */
#include "desktop/host/DesktopBridge.h"

#include "desktop/media/AudioVideoMerger.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "desktop/media/ThreadPriority.h"
#include "desktop/media/VideoEncoder.h"
#include "engine/bridge/BridgeError.h"
#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

namespace kinora::desktop {
namespace {

// Argument kinds of every host operation, in order: a = activity, s = text, i = whole number.
const std::map<std::string, std::string, std::less<>>& Signatures() {
    // The table also decides which names exist, since Dispatch rejects one that is absent here.
    // Each letter stands for one argument, so "aiiii" is an activity followed by four numbers, and
    // an empty text means no arguments.
    static const std::map<std::string, std::string, std::less<>> signatures = {
        {"selectImages", "aiiiss"},     {"selectAudio", "as"},
        {"selectVideo", "a"},           {"navigateToTextScreen", "as"},
        {"mergeAudioVideo", "assss"},   {"getDuration", "s"},
        {"setSoundMuteUnMute", "as"},   {"onParticle", "ass"},
        {"onEffect", "ass"},            {"onFrame", "ass"},
        {"saveTheme", "assss"},         {"manageFavouriteUnFavourite", "ass"},
        {"onBackCallHome", "a"},        {"navigateToAllThemes", "as"},
        {"onBackSuccess", "as"},        {"selectedResolution", "as"},
        {"splashLoaded", "as"},         {"initCapturingDemo", "aiiii"},
        {"startCapturing", ""},         {"renderFrame", "i"},
        {"stopCapturing", ""},
    };
    return signatures;
}

char KindOf(const kn::BridgeArg& arg) {
    if (std::holds_alternative<std::string>(arg)) return 's';
    if (std::holds_alternative<int>(arg)) return 'i';
    return 'a';
}

std::string Describe(const std::string& kinds) {
    std::string text = "(";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i) text += ", ";
        text += kinds[i] == 'a' ? "activity" : kinds[i] == 'i' ? "int" : "text";
    }
    return text + ")";
}

const std::string& Text(const std::vector<kn::BridgeArg>& args, size_t i) { return std::get<std::string>(args[i]); }
int Number(const std::vector<kn::BridgeArg>& args, size_t i) { return std::get<int>(args[i]); }

// Paths may come as "file://" addresses (the engine's audio loading uses them).
std::string LocalPath(const std::string& path) {
    constexpr std::string_view prefix = "file://";
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
}

// "True"/"False" in any letter case, surrounding blanks ignored.
bool ParseFlag(const std::string& text, bool& value) {
    // Blanks inside the word are dropped too, so "t rue" reads as true. The casts are needed
    // because the cctype functions are undefined for negative char values. On other text `value`
    // stays untouched.
    std::string t;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (t == "true") value = true;
    else if (t == "false") value = false;
    else return false;
    return true;
}

}  // namespace

// Lives on the heap so that its address stays valid for the worker while jobs_ changes. The worker
// sets `done` after queueing its last answer, and ReapFinishedJobs reads it.
struct DesktopBridge::Job {
    std::thread thread;
    std::atomic<bool> done{false};
};

DesktopBridge::DesktopBridge(DesktopBridgeConfig config, PixelReader reader, MessageSink sink)
    : config_(std::move(config)), reader_(std::move(reader)), sink_(std::move(sink)) {
    if (config_.recordingFolder.empty()) config_.recordingFolder = std::filesystem::temp_directory_path().string();
}

DesktopBridge::~DesktopBridge() {
    if (frameSource_) frameSource_->Drop();
    encoder_.reset();  // abandons an unfinished recording
    merger_.reset();   // cancels and waits
    // The sound worker holds this flag's address and the finishing jobs use queue_ and known_
    // through `this`, so both must have ended before the members are destroyed. A std::thread
    // destroyed while still joinable would also terminate the program.
    stopEncodingSound_ = true;
    if (encodedSound_.valid()) encodedSound_.wait();
    ReapFinishedJobs(true);
}

std::optional<std::string> DesktopBridge::CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) {
    // The seq stays 0 until the log assigns one. A failure is caught first so that it can be
    // logged and shown to the observer, then leaves as a BridgeError whatever exception type it
    // began as.
    HostCall call{0, method, {}, std::nullopt, {}};
    try {
        call.result = Dispatch(method, args);
    } catch (const std::exception& e) {
        call.error = e.what();
    }
    // A successful per-frame call is tallied, not kept: a long recording does not grow the log
    // and the call allocates nothing. Failed ones are kept like every other call.
    if (method == "renderFrame" && call.error.empty()) {
        log_.Tally(method, args);
        if (observer_) observer_(log_.TallyOf(method)->last);
        return call.result;
    }
    call.args = args;
    call.seq = log_.Add(call);  // observers see the number the log gave it
    if (observer_) observer_(call);
    if (!call.error.empty()) throw kn::BridgeError(call.error);
    return call.result;
}

std::optional<std::string> DesktopBridge::Dispatch(const std::string& method, const std::vector<kn::BridgeArg>& args) {
    auto found = Signatures().find(method);
    if (found == Signatures().end()) throw kn::BridgeError::MethodNotFound(config_.className, method);
    const std::string& kinds = found->second;
    bool matches = args.size() == kinds.size();
    // With a wrong argument count `matches` is already false and the loop body does not run, so
    // `kinds` is not read past its end.
    for (size_t i = 0; matches && i < args.size(); ++i) matches = KindOf(args[i]) == kinds[i];
    if (!matches) throw kn::BridgeError(method + " takes " + Describe(kinds));

    if (method == "getDuration") return GetDuration(args);
    if (method == "initCapturingDemo") InitCapturing(args);
    else if (method == "startCapturing") StartCapturing();
    else if (method == "renderFrame") RenderFrame(args);
    else if (method == "stopCapturing") StopCapturing();
    else if (method == "mergeAudioVideo") MergeAudioVideo(args);
    // Operations without a handler end here too: passing the check is all they need for CallStatic
    // to record them as successful.
    return std::nullopt;
}

std::string DesktopBridge::GetDuration(const std::vector<kn::BridgeArg>& args) {
    // Probed before anything is stored, so a probe that throws leaves the former musicPath_ in
    // place. StartCapturing takes that path as the music to encode ahead, and vouching for it
    // spares the merge a second read.
    std::string duration = MediaProbe::DurationText(LocalPath(Text(args, 0)));
    musicPath_ = LocalPath(Text(args, 0));
    Vouch(musicPath_);
    return duration;
}

void DesktopBridge::Vouch(const std::string& path) {
    std::error_code ec;
    KnownFile file{path, std::filesystem::file_size(path, ec), {}};
    if (ec) return;
    file.changed = std::filesystem::last_write_time(path, ec);
    if (ec) return;
    std::lock_guard lock(knownMutex_);
    // Removing the older entry keeps one record per path, which Vouched relies on when it answers
    // from the first match.
    std::erase_if(known_, [&](const KnownFile& k) { return k.path == path; });
    known_.push_back(std::move(file));
}

bool DesktopBridge::Vouched(const std::string& path) const {
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const auto changed = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    std::lock_guard lock(knownMutex_);
    for (const KnownFile& k : known_)
        if (k.path == path) return k.bytes == bytes && k.changed == changed;
    return false;
}

void DesktopBridge::InitCapturing(const std::vector<kn::BridgeArg>& args) {
    const int width = Number(args, 1), height = Number(args, 2), rate = Number(args, 3), bitRate = Number(args, 4);
    if (width <= 0 || height <= 0 || width % 2 || height % 2) {
        throw kn::BridgeError("video size " + std::to_string(width) + "x" + std::to_string(height) +
                              " is not usable (both sides must be even and positive)");
    }
    if (rate <= 0 || rate > 240) throw kn::BridgeError("video frame rate " + std::to_string(rate) + " is not usable");
    if (bitRate <= 0) throw kn::BridgeError("video bit rate " + std::to_string(bitRate) + " is not usable");
    // Stored after all checks, so a rejected call leaves the former settings as they were. They
    // also outlast a recording: startCapturing may run again without another initCapturingDemo. A
    // bit rate of 4000000 becomes 4000, while 3000 is kept as it is.
    capture_.initialised = true;
    capture_.width = width;
    capture_.height = height;
    capture_.frameRate = rate;
    // The system sends kbit/s (3000 by default); a value this large can only mean bit/s.
    capture_.bitRateKbps = bitRate >= 100000 ? bitRate / 1000 : bitRate;
}

void DesktopBridge::StartCapturing() {
    if (!capture_.initialised) throw kn::BridgeError("startCapturing before initCapturingDemo");
    if (encoder_) {
        kn::Log::Warning("desktop host: a new recording replaces one that was never stopped");
        if (frameSource_) frameSource_->Drop();
        encoder_.reset();
    }
    VideoEncoderSettings settings{capture_.width, capture_.height, capture_.frameRate, capture_.bitRateKbps};
    // Both configured sides must qualify or neither is used: 1080 by 0 falls back to the size
    // given to initCapturingDemo.
    if (config_.videoWidth > 0 && config_.videoHeight > 0 && config_.videoWidth % 2 == 0 && config_.videoHeight % 2 == 0) {
        settings.width = config_.videoWidth;
        settings.height = config_.videoHeight;
    }
    settings.threads = config_.encoderThreads;
    const std::string name = "kinora-recording-" + std::to_string(getpid()) + "-" + std::to_string(++recordings_) + ".mp4";
    const std::string path = (std::filesystem::path(config_.recordingFolder) / name).string();
    auto encoder = std::make_unique<VideoEncoder>();
    // encoder_ is set after Open succeeds, so a failed start leaves no encoder and renderFrame is
    // still refused.
    if (!encoder->Open(path, settings)) throw kn::BridgeError(encoder->LastError());
    encoder_ = std::move(encoder);
    // The merge that follows encodes the music the recording is timed by; done meanwhile on a
    // worker, the merge then only copies. A merge that needs other audio encodes its own.
    if (!musicPath_.empty() && (musicPath_ != encodedSoundPath_ || !encodedSound_.valid())) {
        // An earlier result for the same path is kept, so a second recording to the same music
        // starts no new encoding. Sharing the future lets a merge hold a copy while this member
        // stays valid for later merges.
        encodedSoundPath_ = musicPath_;
        // Below the recording's threads: it has the whole recording to finish in, and on few
        // cores it then takes only what drawing and encoding leave.
        encodedSound_ = std::async(std::launch::async, [path = musicPath_, kbps = config_.audioBitRateKbps, this] {
                            LowerThisThreadsPriority();
                            return AudioVideoMerger::EncodeSound(path, kbps, &stopEncodingSound_);
                        }).share();
    }
}

void DesktopBridge::RenderFrame(const std::vector<kn::BridgeArg>& args) {
    const int handle = Number(args, 0);
    if (!encoder_) throw kn::BridgeError("renderFrame without startCapturing");
    if (frameSource_) {
        std::string error;
        if (!frameSource_->Take(static_cast<uint32_t>(handle), *encoder_, error)) throw kn::BridgeError(error);
        ++framesTaken_;
        return;
    }
    int width = 0, height = 0;
    if (!reader_ || !reader_(static_cast<uint32_t>(handle), width, height, pixels_)) {
        throw kn::BridgeError("cannot read the pixels of texture " + std::to_string(handle));
    }
    // The sides are widened to size_t before multiplying, so the product is not computed in int.
    // At 4 bytes a pixel, 720 by 1280 needs 3686400 bytes; a longer buffer is accepted.
    if (width <= 0 || height <= 0 ||
        pixels_.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        throw kn::BridgeError("texture " + std::to_string(handle) + " read back with a wrong size");
    }
    if (!encoder_->PushFrame(pixels_.data(), width, height)) throw kn::BridgeError(encoder_->LastError());
    ++framesTaken_;
}

void DesktopBridge::StopCapturing() {
    if (!encoder_) throw kn::BridgeError("stopCapturing without startCapturing");
    if (frameSource_) {
        std::string error;
        if (!frameSource_->Drain(*encoder_, error)) kn::Log::Error("desktop host: " + error);
    }
    // Finishing drains the encoder's queue and look-ahead: a worker does it so the frame loop
    // goes on, and the path follows as OnVideoComplete.
    ReapFinishedJobs(false);
    auto job = std::make_unique<Job>();
    Job* raw = job.get();
    // Moving the encoder into the worker leaves encoder_ null, so a new recording can start while
    // this one is still being finished. `raw` is captured because `job` itself moves into jobs_
    // below.
    raw->thread = std::thread([this, raw, encoder = std::move(encoder_)]() mutable {
        MediaResult result = encoder->Finish();
        encoder.reset();
        // Vouched before the answer is posted, so a merge started in reply to OnVideoComplete
        // finds the recording known.
        if (result.ok) Vouch(result.path);
        if (result.ok) Post("OnVideoComplete", result.path);
        else PostFailure("video recording failed: " + result.error);
        raw->done = true;
        queue_.Wake();
    });
    jobs_.push_back(std::move(job));
}

void DesktopBridge::MergeAudioVideo(const std::vector<kn::BridgeArg>& args) {
    MergeRequest request;
    request.videoPath = LocalPath(Text(args, 1));
    request.audioPath = LocalPath(Text(args, 2));
    if (!ParseFlag(Text(args, 3), request.soundOff)) {
        throw kn::BridgeError("mergeAudioVideo: the sound-off flag must be True or False, not '" + Text(args, 3) + "'");
    }
    request.audioBitRateKbps = config_.audioBitRateKbps;
    // Sound encoded ahead is passed on when it belongs to this very path, even if its worker is
    // still busy with it.
    if (encodedSound_.valid() && encodedSoundPath_ == request.audioPath) request.encoded = encodedSound_;
    if (merging_) throw kn::BridgeError("a merge is already running");
    // Reading both files now turns a missing or broken file into this call's failure, which the
    // system shows to the user, instead of a merge that never completes. One this bridge read or
    // wrote whole, unchanged since, is known to be good.
    try {
        if (!Vouched(request.videoPath)) MediaProbe::DurationSeconds(request.videoPath);
        if (!request.soundOff && !Vouched(request.audioPath)) MediaProbe::DurationSeconds(request.audioPath);
    } catch (const MediaError& e) {
        throw kn::BridgeError(e.what());
    }
    if (!config_.mergedPath.empty()) {
        request.outputPath = config_.mergedPath;
    } else {
        std::filesystem::path video(request.videoPath);
        request.outputPath = (video.parent_path() / (video.stem().string() + "-merged.mp4")).string();
    }
    if (!merger_) merger_ = std::make_unique<AudioVideoMerger>();
    // Set before Start, since the completion callback clears it and may run on another thread: set
    // afterwards, it could stay true for good and refuse later merges.
    merging_ = true;
    merger_->Start(
        request,
        [this](int percent) {
            mergePercent_ = percent;
            Post("OnMergeProgress", std::to_string(percent));
        },
        [this](const MediaResult& result) {
            if (result.ok) Post("OnMergeComplete", result.path);
            else PostFailure("merging the video failed: " + result.error);
            merging_ = false;
            queue_.Wake();
        });
}

void DesktopBridge::ShowToast(const std::string& text) {
    HostCall call{0, "toast", {kn::BridgeArg{text}}, std::nullopt, {}};
    call.seq = log_.Add(call);  // observers see the number the log gave it
    if (observer_) observer_(call);
}

void DesktopBridge::Post(std::string method, std::string argument) {
    queue_.Push(HostMessage{HostMessage::Kind::Message, config_.receiver, std::move(method), std::move(argument)});
}

void DesktopBridge::PostFailure(std::string reason) {
    // The reason travels in the argument field; receiver and method stay empty because
    // DeliverMessages does not send a failure to the sink.
    queue_.Push(HostMessage{HostMessage::Kind::Failure, {}, {}, std::move(reason)});
}

int DesktopBridge::DeliverMessages() {
    ReapFinishedJobs(false);
    // The batch is taken out whole, so answers queued while the sink runs wait for the next call.
    std::vector<HostMessage> messages = queue_.TakeAll();
    for (auto& message : messages) {
        if (message.kind == HostMessage::Kind::Failure) {
            lastFailure_ = message.argument;
            kn::Log::Error("desktop host: " + message.argument);
            // DesktopHost routes toasts to ShowToast, so under it a failure also appears in the
            // call log as a "toast" call.
            kn::Toast::Show(message.argument);
        } else if (sink_) {
            sink_(std::move(message.receiver), std::move(message.method), std::move(message.argument));
        }
    }
    return static_cast<int>(messages.size());
}

bool DesktopBridge::Idle() const {
    // Workers post their last answer before they mark themselves done, so checking the queue
    // last cannot miss it.
    if (merging_) return false;
    for (const auto& job : jobs_) {
        if (!job->done) return false;
    }
    return queue_.Empty();
}

bool DesktopBridge::WaitForAnswer(double seconds) const {
    if (!queue_.Empty()) return true;
    if (Idle()) return false;
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
    // Checked under the queue's lock, so it must not ask the queue itself.
    auto workersDone = [this] {
        if (merging_) return false;
        for (const auto& job : jobs_)
            if (!job->done) return false;
        return true;
    };
    // The wait ends early once the workers are done, even without an answer, which is why they
    // call Wake after changing their flags.
    return queue_.WaitUntilNotEmpty(timeout, workersDone);
}

void DesktopBridge::ReapFinishedJobs(bool wait) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // Joining a job that is done takes little time, as waking the queue is all its worker has
        // left. With `wait` set, unfinished jobs are joined too, which the destructor needs.
        if (wait || (*it)->done) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kinora::desktop
