/*
 * Drives a decoder from a playback clock and copies the frame due at each moment into one texture.
 * Prepare creates the decoder, Play records the request, and Update starts the clock once the
 * decoder is ready, then adds the frame time and calls ShowDueFrame. The intent to play
 * (playRequested_) is kept apart from actually playing (playing_), so Play may be called while the
 * file is still opening. shown_ points at a frame obtained from the decoder, so it is cleared
 * whenever the decoder is dropped or rewound.
 */
#include "engine/media/video/VideoPlayer.h"

#include "engine/log/Log.h"
#include "engine/media/audio/AudioClipLoader.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiRenderer.h"

namespace kn {
namespace {
bool waitForFrames = false;
}

void VideoPlayer::SetWaitForFrames(bool wait) { waitForFrames = wait; }
bool VideoPlayer::WaitsForFrames() { return waitForFrames; }

VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : ComponentBase<VideoPlayer>(other),
      url(other.url),
      isLooping(other.isLooping),
      playOnAwake(other.playOnAwake),
      decodeOptions(other.decodeOptions) {}

VideoPlayer::~VideoPlayer() { ReleaseTexture(); }

void VideoPlayer::Awake() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDestroy() {
    decoder_.reset();
    shown_ = nullptr;
    playing_ = playRequested_ = false;
    ReleaseTexture();
}

void VideoPlayer::Prepare() {
    // Stop clears both the decoder and openedUrl_, so a Play after it opens the file again from
    // the start. After an address that gives no path there is no decoder, so each further call
    // tries again and logs again.
    if (decoder_ && openedUrl_ == url) return;
    shown_ = nullptr;
    decoder_.reset();
    time_ = 0;
    frameIndex_ = -1;
    awaitingFirst_ = false;
    lastError_.clear();
    openedUrl_ = url;
    const std::string path = AudioClipLoader::PathFromAddress(url);
    if (path.empty()) {
        lastError_ = "video: cannot play \"" + url + "\": not a file address";
        Log::Error(lastError_);
        return;
    }
    decoder_ = std::make_unique<VideoDecoder>(path, decodeOptions);
    decoder_->SetLooping(isLooping);
}

// In waiting mode this can block, and so can Play, length(), width() and height(), which all ask
// it first.
bool VideoPlayer::isPrepared() const {
    if (!decoder_) return false;
    if (waitForFrames) decoder_->WaitOpened(5.0);
    return decoder_->state() == VideoDecoder::State::Ready;
}

void VideoPlayer::Play() {
    Prepare();
    playRequested_ = true;
    if (isPrepared()) {
        playing_ = true;
        ShowDueFrame();
    }
}

void VideoPlayer::Pause() {
    playRequested_ = false;
    playing_ = false;
}

void VideoPlayer::Stop() {
    playing_ = playRequested_ = false;
    awaitingFirst_ = false;
    shown_ = nullptr;
    decoder_.reset();
    openedUrl_.clear();
    time_ = 0;
    frameIndex_ = -1;
}

void VideoPlayer::Rewind() {
    time_ = 0;
    frameIndex_ = -1;
    shown_ = nullptr;
    if (decoder_) {
        decoder_->Rewind();
        awaitingFirst_ = true;
        if (playing_) ShowDueFrame();
    }
}

double VideoPlayer::length() const { return isPrepared() ? decoder_->info().duration : 0.0; }
int VideoPlayer::width() const { return isPrepared() ? decoder_->info().width : 0; }
int VideoPlayer::height() const { return isPrepared() ? decoder_->info().height : 0; }

// Asks the decoder first, so a failure can be read before Update has copied it into lastError_.
std::string VideoPlayer::error() const {
    if (decoder_ && decoder_->state() == VideoDecoder::State::Failed) return decoder_->error();
    return lastError_;
}

void VideoPlayer::Update() {
    if (!decoder_) return;
    decoder_->SetLooping(isLooping);
    if (waitForFrames) decoder_->WaitOpened(5.0);
    if (decoder_->state() == VideoDecoder::State::Failed) {
        // lastError_ doubles as the mark that the failure was logged; without this test it would
        // be logged at every Update.
        if (lastError_.empty()) {
            lastError_ = decoder_->error();
            Log::Error(lastError_);
        }
        playing_ = playRequested_ = false;
        return;
    }
    if (!playing_) {
        if (playRequested_ && isPrepared()) {
            playing_ = true;
            ShowDueFrame();
        }
        return;
    }
    if (awaitingFirst_) {
        ShowDueFrame();
        return;
    }
    const Engine* e = engine();
    time_ += e != nullptr ? e->time().deltaTime : Time::deltaTime();
    ShowDueFrame();
    // time_ stays at the end here; Rewind or Stop brings it back to 0.
    if (decoder_->Ended(time_)) {
        playing_ = playRequested_ = false;
    }
}

void VideoPlayer::ShowDueFrame() {
    const VideoFrame* due = decoder_->Due(time_, waitForFrames);
    // Both the address and the index must match to skip the upload, so a frame at the same address
    // with a new index is still shown.
    if (due == nullptr || (due == shown_ && due->index == frameIndex_)) return;
    shown_ = due;
    frameIndex_ = due->index;
    awaitingFirst_ = false;
    UiRenderer* ui = UiRenderer::Current();
    if (ui == nullptr) return;  // logic tests run without a renderer
    Renderer& renderer = ui->renderer();
    // The old handle belongs to another renderer, so it is forgotten, not destroyed through the
    // new one.
    if (textureOwner_ != &renderer) {
        texture_ = {};
        textureOwner_ = &renderer;
    }
    const Image& image = due->image;
    if (!texture_ || renderer.State(texture_) != ResourceState::Valid) {
        TextureDesc desc;
        desc.width = image.width;
        desc.height = image.height;
        desc.pixels = image.pixels.data();
        desc.label = "video";
        texture_ = renderer.MakeTexture(desc);
    } else {
        renderer.UpdateTexture(texture_, image.width, image.height, image.pixels.data());
    }
}

void VideoPlayer::ReleaseTexture() {
    if (texture_ && textureOwner_ != nullptr) {
        // textureOwner_ is only compared until it proves to be the current renderer; a renderer
        // that is gone is never called.
        UiRenderer* ui = UiRenderer::Current();
        if (ui != nullptr && &ui->renderer() == textureOwner_) textureOwner_->DestroyTexture(texture_);
    }
    texture_ = {};
    textureOwner_ = nullptr;
}

}  // namespace kn
