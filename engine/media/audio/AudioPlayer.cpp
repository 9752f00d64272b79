/*
 * Ties an AudioSource to the engine's frame clock and to one listener shared by all players. Calls
 * that start, stop, swap, mute or read the output go through Sync first, so the source has played
 * up to the current frame before anything changes or is read. Loading is asynchronous: LoadClip
 * stores the request in pending_, and Update polls it and hands the finished clip to SetClip and
 * Play.
 */
#include "engine/media/audio/AudioPlayer.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Engine.h"

namespace kn {

AudioListener& AudioPlayer::Listener() {
    static AudioListener listener;
    return listener;
}

std::vector<AudioPlayer*>& AudioPlayer::Players() {
    static std::vector<AudioPlayer*> players;
    return players;
}

AudioPlayer::AudioPlayer() {
    Listener().Attach(source_);
    Players().push_back(this);
}

// The base copy does not touch the source, so it starts with its own clock reference and history.
// A load pending in the other player is not carried over.
AudioPlayer::AudioPlayer(const AudioPlayer& other) : ComponentBase<AudioPlayer>(other) {
    source_.SetClip(other.source_.Clip());
    source_.SetMute(other.source_.Mute());
    source_.SetVolume(other.source_.Volume());
    source_.SetLoop(other.source_.Loop());
    Listener().Attach(source_);
    Players().push_back(this);
}

AudioPlayer::~AudioPlayer() {
    auto& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    Listener().Detach(source_);
}

// Moves the source by the time passed since the last call. A second call in the same frame
// advances by zero frames, which makes it cheap to repeat; without an engine the source stays
// where it is.
void AudioPlayer::Sync() const {
    if (Engine* e = engine()) source_.AdvanceToTime(e->time().unscaledTime);
}

void AudioPlayer::Awake() { Sync(); }

void AudioPlayer::OnDisable() { Stop(); }

void AudioPlayer::SetClip(std::shared_ptr<const AudioClip> clip) {
    Sync();
    source_.SetClip(std::move(clip));
}

void AudioPlayer::Play() {
    // Time up to now must be spent on the old playback. If Play came first, the next Sync would
    // count the frames since the previous one into the new start.
    Sync();
    source_.Play();
}

void AudioPlayer::Stop() {
    Sync();
    source_.Stop();
}

bool AudioPlayer::isPlaying() const {
    Sync();
    return source_.IsPlaying();
}

void AudioPlayer::SetMute(bool mute) {
    Sync();
    source_.SetMute(mute);
}

double AudioPlayer::time() const {
    Sync();
    return source_.Time();
}

uint64_t AudioPlayer::OutputSerial() const {
    Sync();
    return source_.OutputSerial();
}

void AudioPlayer::GetOutputData(float* out, int n, int channel) const {
    Sync();
    source_.GetOutputData(out, n, channel);
}

void AudioPlayer::ListenerSpectrum(float* out, int n, int channel) {
    // The listener only reads histories, so a player not yet synced would add last frame's sound
    // to the sum.
    for (AudioPlayer* player : Players()) player->Sync();
    Listener().GetSpectrumData(out, n, channel);
}

void AudioPlayer::ListenerOutput(float* out, int n, int channel) {
    for (AudioPlayer* player : Players()) player->Sync();
    Listener().GetOutputData(out, n, channel);
}

}  // namespace kn

namespace kn {
namespace {
AudioClipLoader& SharedLoader() {
    static AudioClipLoader loader;
    return loader;
}
}  // namespace

std::shared_ptr<AudioClipRequest> AudioPlayer::LoadClip(std::string_view address, bool playWhenLoaded) {
    std::shared_ptr<AudioClipRequest> request = SharedLoader().Load(address);
    pending_ = request;
    playWhenLoaded_ = playWhenLoaded;
    Update();  // a request refused at once (another scheme) is reported now
    return request;  // not pending_: Update may already have taken a finished request
}

void AudioPlayer::Update() {
    if (!pending_ || !pending_->IsDone()) return;
    // Taking the request out first ends the loading state before the result is handled, and each
    // request is handled once.
    std::shared_ptr<AudioClipRequest> done = std::move(pending_);
    pending_.reset();
    if (!done->Succeeded()) {
        Log::Error("music not loaded: " + done->Error());
        return;
    }
    // SetClip stops the source, so without playWhenLoaded_ the player is left silent with the new
    // clip at its start.
    SetClip(done->Clip());
    if (playWhenLoaded_) Play();
}

}  // namespace kn
