// The theme loading sequence of PluginInterface, the theme-scene start, the return to the host's
// menu and the host messages that start a load or change the running theme.
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/audio/SoundManager.h"
#include "engine/ui/UiText.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/FlagText.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/packages/EqualizerAssetLoader.h"
#include "system/packages/EqualizerLoader.h"
#include "system/packages/EqualizerParentSetter.h"
#include "system/packages/EqulizerUILoader.h"
#include "system/packages/FrameAssetLoader.h"
#include "system/packages/FrameLoader.h"
#include "system/packages/FrameParentSetter.h"
#include "system/packages/FrameUILoader.h"
#include "system/packages/OverlayAssetLoader.h"
#include "system/packages/OverlayLoader.h"
#include "system/packages/OverlayParentSetter.h"
#include "system/packages/OverlayUILoader.h"
#include "system/packages/ParticelUILoader.h"
#include "system/packages/ParticleAssetLoader.h"
#include "system/packages/ParticleLoader.h"
#include "system/packages/ParticleParentSetter.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionManager.h"
#include "system/views/SlideMenu.h"
#include "system/views/VideoPlayerAPI.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewEditText.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewQuality.h"

namespace kinora {
namespace {

constexpr const char* kAssetClick = "assetClick";
// How long a stage waits for a copy or a placement that a package cannot give (a template it
// lacks): the load goes on without it rather than waiting for ever.
constexpr double kCopyWaitSeconds = 10.0;

// The sound manager and its player may each be missing, so null means there is no music to act on;
// both users of this function test for it.
kn::AudioPlayer* BackgroundMusic() {
    SoundManager* sound = SoundManager::instance.get();
    return sound != nullptr ? sound->audioSourceBackground.get() : nullptr;
}

void StopBackgroundMusic() {
    if (kn::AudioPlayer* music = BackgroundMusic()) music->Stop();
}

void ShowLoading() {
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableLoading("");
}

// A sample text that holds no record: empty, blanks only, or JSON null.
bool IsNoText(const std::string& text) {
    // Blanks are the four that JSON allows between tokens.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return true;
    // For " null " the word starts at 1 and the search from 5 finds just blanks, so the text
    // counts as empty. "nullx" fails because the x is found after the word.
    return text.compare(first, 4, "null") == 0 && text.find_first_not_of(" \t\r\n", first + 4) == std::string::npos;
}

// The order of the tests matters: a true result proves that the record and its path both hold a
// value, and LoadTheme dereferences them on that ground.
bool Reloads(const std::optional<ParticlePath>& record) {
    return record && record->isReload && record->path && !record->path->empty();
}

}  // namespace

// Gathers the parts of one effect kind so that RunStage can treat the four kinds alike. The
// pointers are borrowed from the components' instance references and may be null: RunStage gives
// up when a loader or the setter is missing, but runs without a panel.
struct PluginInterface::Stage {
    // More than a label for the log: RunStage compares it with "particle" and "equalizer" to
    // choose extra steps, so changing the text here changes what a stage does.
    const char* kind;
    BaseAssetBundleLoader* package;
    BaseComponetsLoader* sceneCopy;
    BaseComponetsLoader* uiCopy;
    AssetBundleParentSetter* setter;
    SelectionUI* panel;
    bool firstWaitIsSceneCopy;  // frames and overlays wait for the scene copy first
};

// Kinds in the order the stages run: particle effects, equalizers, frames, overlays.
PluginInterface::Stage PluginInterface::StageOf(int kind) {
    // The numbers are also the positions in LoadTheme's records array, so the two orders must
    // change together. DebugData asks for 0 and 1 directly, and anything but 0, 1 or 2 gives the
    // overlay stage.
    switch (kind) {
        case 0:
            return {"particle", ParticleAssetLoader::instance.get(), ParticleLoader::instance.get(),
                    ParticelUILoader::instance.get(), ParticleParentSetter::instance.get(),
                    ParticleSelectionUI::instance.get(), false};
        case 1:
            return {"equalizer", EqualizerAssetLoader::instance.get(), EqualizerLoader::instance.get(),
                    EqulizerUILoader::instance.get(), EqualizerParentSetter::instance.get(),
                    EqulizerSelectionUI::instance.get(), false};
        case 2:
            return {"frame", FrameAssetLoader::instance.get(), FrameLoader::instance.get(), FrameUILoader::instance.get(),
                    FrameParentSetter::instance.get(), FrameSelectionUI::instance.get(), true};
        default:
            return {"overlay", OverlayAssetLoader::instance.get(), OverlayLoader::instance.get(),
                    OverlayUILoader::instance.get(), OverlayParentSetter::instance.get(),
                    OverlaySelectionUI::instance.get(), true};
    }
}

// Picks up the screen flag and the catalogue from the preference store, then starts one loading
// routine: LoadTheme in release mode, otherwise DebugData, which works from the members str and
// plugindata instead of the store.
void PluginInterface::Start() {
    backKeyFlag = GamePlayerPrefs::GetString("screenFlag").value_or("");
    if (kn::Engine* e = engine()) e->settings().targetFrameRate = 60;
    try {
        // value() throws when nothing is stored, so a missing catalogue and an unreadable one end
        // in the same catch, and themeConfig keeps what it held.
        themeConfig = kinora::ThemeConfig::FromJson(GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG).value());
    } catch (const std::exception&) {
        // No catalogue yet, or one that cannot be read: the theme goes on without one.
    }
    if (projectSetting.AppMode == ProjectSettingsData::Mode::release) ThemeUIInit();
    else loadingRoutine_.Start(*this, DebugData());
}

// Starts the load for Start and for LoadThemeScene. The description is not passed along: LoadTheme
// reads it from the store, so it must be there before this call.
void PluginInterface::ThemeUIInit() {
    loadingRoutine_.Start(*this, LoadTheme());
    kn::Log::Error("ABC Theme init ");
}

// Loads a theme in three steps: read the stored description and reset the screen, run a stage for
// each effect package that has to be reloaded, then set up the slideshow or video and take the
// overlay down. The first and last steps each have their own try block; the stages between them
// run outside both.
kn::Routine PluginInterface::LoadTheme() {
    kn::Log::Error("ABC loading theme");
    // Taken before the try block, which sets hasDescription_ itself. The catch needs to know
    // whether an earlier load had left a description to fall back on.
    const bool heldBefore = hasDescription_;
    if (!heldBefore && !GamePlayerPrefs::HasKey(ConstantStrings::RES)) {
        // The scene was opened without a theme (no description now or before): nothing to load,
        // and the screen stays as it is rather than behind an overlay nothing would take down.
        kn::Log::Error("ABC no theme description stored");
        co_return;
    }
    try {
        // Held true for the length of the load and cleared on completion, or in the catch below
        // when there is nothing to load.
        GamePlayerPrefs::SetBool(kAssetClick, true);
        if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->HideVideoPlayer();
        isVideoSelected = false;
        if (ViewQuality* quality = ViewQuality::instance.get()) quality->Hide();
        if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->ResetVideoPlayerData();
        if (ViewExit* exit = ViewExit::instance.get()) exit->Hide();
        ShowLoading();
        // If the parse throws, the assignment does not happen: pluginResponse keeps the former
        // description and hasDescription_ its former value.
        pluginResponse = PluginResponse::FromJson(GamePlayerPrefs::GetString(ConstantStrings::RES).value_or(""));
        hasDescription_ = true;
        // An absent path is stored as the empty text, so the path of the theme before does not
        // linger.
        GamePlayerPrefs::SetString(ConstantStrings::AUD, pluginResponse.audiopath.value_or(""));
        // Unlike the audio path, a category is stored just when the theme names one; otherwise the
        // stored category stays as it is.
        if (pluginResponse.particle && pluginResponse.particle->tag)
            GamePlayerPrefs::SetString(ConstantStrings::PARTICLE_CAT, *pluginResponse.particle->tag);
        if (pluginResponse.equalizer && pluginResponse.equalizer->tag)
            GamePlayerPrefs::SetString(ConstantStrings::EQUALIZER_CAT, *pluginResponse.equalizer->tag);
        GamePlayerPrefs::SetString(ConstantStrings::THEMEAUDIO, pluginResponse.audiopath.value_or(""));
        if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->cardImageDictonary = std::nullopt;
        if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) {
            // Starting from an empty record drops the equalizer text of the theme before; just the
            // image list comes from the new description.
            TextData fresh;
            fresh.imageList = pluginResponse.imageList;
            screen->textData = fresh;
            screen->HighLightGUIButtons(screen->particleGUI.get());
            if (pluginResponse.isVideoSupport) screen->EnableVideoButton();
            else screen->DisableVideoButton();
        }
    } catch (const std::exception& e) {
        kn::Log::Error(std::string("ABC") + e.what());
        // With a description from an earlier load the routine goes on past this block and
        // completes with what pluginResponse now holds, which also takes the overlay down.
        if (!heldBefore) {
            // Nothing to load at all (no description now or before): leave the screen usable
            // rather than behind an overlay that nothing will take down.
            GamePlayerPrefs::SetBool(kAssetClick, false);
            if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
            co_return;
        }
    }

    // Pointers, so the records are not copied. The order must match the kind numbers of StageOf,
    // since the index is passed to it.
    const std::optional<ParticlePath>* records[] = {&pluginResponse.particlePath, &pluginResponse.equalizerPath,
                                                    &pluginResponse.framePath, &pluginResponse.overlayPath};
    for (size_t i = 0; i < 4; ++i) {
        // A skipped record leaves the package and copies of its kind untouched, because unloading
        // happens inside RunStage.
        if (!Reloads(*records[i])) continue;
        // A copy in this routine's frame: it stays alive and unchanged while the stage is
        // suspended, whatever happens to pluginResponse meanwhile.
        const std::string path = *(*records[i])->path;
        // Stages run one after another; the next package is not opened until this stage has
        // finished or given up.
        co_await RunStage(StageOf(static_cast<int>(i)), &path);
    }
    co_await kn::NextFrame{};

    // Completion.
    if (SlideMenu* menu = SlideMenu::instance.get(); menu && menu->slideMenuState == SideMenuState::Closed) menu->Show();
    themeID = pluginResponse.id.value_or("");
    try {
        if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->InitTheme();
        // The programs the theme's transitions draw with, made now rather than in their first frames.
        if (TransitionManager* transitions = TransitionManager::instance.get()) transitions->PrepareTransitions();
        ThemeImageChange* slideshow = ThemeImageChange::instance.get();
        ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
        const std::string beat = pluginResponse.beat.value_or(""), speed = pluginResponse.speed.value_or("");
        // An absent list becomes an empty one, so both image branches can pass it on without a
        // test.
        const std::vector<ImageList> images = pluginResponse.imageList.value_or(std::vector<ImageList>{});
        // Three cases, tested in this order: a video theme, a theme created on the device, and a
        // downloaded theme. The video test comes first, so the LOCAL flag has no say for a video
        // theme.
        if (pluginResponse.videoTheme) {
            if (screen != nullptr) screen->SetUI(false, beat, speed);
            if (slideshow != nullptr) {
                // A video theme has no slideshow: image changing is stopped before the list is
                // taken away and the default text and placeholder are put in.
                slideshow->StopImageChanging();
                slideshow->imageListsData = std::nullopt;
                slideshow->SetDefaultText();
                slideshow->SetDummyVideoIcon();
                slideshow->ApplyImageChange();
                slideshow->SetDummyVideoIcon();
            }
            if (screen != nullptr) screen->DisbaleTransitionButton();
        } else if (GamePlayerPrefs::GetBool(ConstantStrings::LOCAL)) {
            // The LOCAL flag was stored by OnLocalCreate, here or in the start scene, before this
            // load began.
            if (screen != nullptr) {
                screen->EnableTransitionButton();
                screen->SetUI(false, beat, speed);
            }
            // Written in this branch and not in the other two. A data folder of "/data" would give
            // "/data/localtheme".
            GamePlayerPrefs::SetString(ConstantStrings::THEME_PATH, BaseAssetBundleLoader::DataFolder() + "/localtheme");
            if (slideshow != nullptr) slideshow->LoadLocalImage(images);
        } else {
            // A downloaded theme differs from a local one in two ways: THEME_PATH is left alone
            // and the text button is enabled once the images have been handed over.
            if (screen != nullptr) {
                screen->SetUI(false, beat, speed);
                screen->EnableTransitionButton();
            }
            if (slideshow != nullptr) slideshow->LoadLocalImage(images);
            if (screen != nullptr) screen->EnableTextButton();
        }
        if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableDisableLoading(true);
        if (CategoriesSelectionUI* categories = CategoriesSelectionUI::instance.get()) categories->HideAllSlider();
        if (screen != nullptr) screen->HideAllSelecableUI();
        // Sound follows the same split: a video theme passes its audio path along with the video,
        // any other theme hands it to the screen, with the empty text standing for no audio.
        if (pluginResponse.videoTheme) {
            VideoData data;
            data.videoPath = pluginResponse.videopath;
            data.audioPath = pluginResponse.audiopath;
            data.isOrientationEnable = false;
            if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->VideoInit(data);
        } else if (screen != nullptr) {
            screen->OnAudioSelectionDone(pluginResponse.audiopath.value_or(""));
        }
        // Reached when none of the completion steps above threw; the flag set at the start of the
        // load is released together with the overlay.
        GamePlayerPrefs::SetBool(kAssetClick, false);
        if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
    } catch (const std::exception& e) {
        // The overlay stays up until a later load completes.
        kn::Log::Error(std::string("ABC") + e.what());
    }
}

// `path` lives in the caller's frame for as long as this nested routine runs (a pointer, since
// GCC 12 mishandles coroutine parameters that own memory).
kn::Routine PluginInterface::RunStage(Stage stage, const std::string* pathIn, bool debugLog) {
    // The reference stays good across the waits below because the caller's frame, which owns the
    // text, is suspended until this routine ends.
    const std::string& path = *pathIn;
    // Tested before anything is unloaded, so a scene without these components loses nothing and
    // the load goes on with the next kind.
    if (stage.package == nullptr || stage.sceneCopy == nullptr || stage.uiCopy == nullptr || stage.setter == nullptr) {
        kn::Log::Error(std::string("ABC no ") + stage.kind + " loaders in this scene");
        co_return;
    }
    // Cleared before the package changes, so that the panel does not count as set up for the
    // package being replaced.
    if (stage.panel != nullptr) stage.panel->isInit = false;
    if (debugLog && std::string(stage.kind) == "equalizer") kn::Log::Error("ABC equalizer loading bundle");
    stage.package->UnLoadAssetBundle();
    // The wait below watches this flag. Left true from the package before, it would end that wait
    // at once and the copies would be made too early.
    stage.package->isLoaded = false;
    stage.package->LoadAssetBundle(path);
    stage.sceneCopy->UnloadObject();
    stage.uiCopy->UnloadObject();
    BaseAssetBundleLoader* package = stage.package;
    // There is no time limit here, unlike in the waits further down: the stage stays until the
    // loader sets isLoaded. A corrupted package has to set it too, as isCorrupted is looked at
    // afterwards.
    co_await kn::WaitUntil{[&package] { return package->isLoaded; }};
    // Ends this stage alone; LoadTheme carries on with the next kind.
    if (package->isCorrupted) co_return;
    if (std::string(stage.kind) == "equalizer") kn::Log::Error("ABC equalizer loading bundle succed");
    // Both copies are requested only now, when the package has reported itself loaded and not
    // corrupted.
    stage.sceneCopy->LoadObject();
    stage.uiCopy->LoadObject();
    // An absolute time on the frame clock: started at 100 seconds, the wait gives up at 110.
    const double deadline = kn::Time::time() + kCopyWaitSeconds;
    // Null stands for "do not wait for the scene copy", which is the case for particle effects and
    // equalizers.
    BaseComponetsLoader* first = stage.firstWaitIsSceneCopy ? stage.sceneCopy : nullptr;
    BaseComponetsLoader* ui = stage.uiCopy;
    co_await kn::WaitUntil{[&first, &ui, &package, deadline] {
        // With no scene copy to wait for, the package flag stands in. The wait above has already
        // seen it set, so in that case the UI copy decides.
        const bool firstDone = first != nullptr ? first->isLoaded : package->isLoaded;
        return (firstDone && ui->isLoaded) || kn::Time::time() >= deadline;
    }};
    // The wait ends on success and on timeout alike, so the flags are read again to tell which it
    // was. On timeout the setter is not called and the kind is left out.
    if (!ui->isLoaded || (first != nullptr && !first->isLoaded)) {
        kn::Log::Error(std::string("ABC the ") + stage.kind + " package " + path + " lacks a template; " + stage.kind +
                       " effects left out");
        co_return;
    }
    AssetBundleParentSetter* setter = stage.setter;
    // Placement needs the copies, hence its position after the check above.
    setter->SetParentObjects();
    const double placed = kn::Time::time() + kCopyWaitSeconds;
    // A timeout is not treated as an error here: the stage goes on to its last step either way.
    co_await kn::WaitUntil{[&setter, placed] { return setter->isloaded || kn::Time::time() >= placed; }};
    // The catalogue's particle categories go to the panel at the end of the stage, and just when
    // Start or DebugData obtained a catalogue.
    if (std::string(stage.kind) == "particle" && themeConfig) {
        if (ParticleSelectionUI* panel = ParticleSelectionUI::instance.get())
            panel->InitalizeCategoryData(themeConfig->particleModel);
    }
}

// No guarded block: an error ends the routine where it occurs (the scheduler logs it).
kn::Routine PluginInterface::DebugData() {
    // Cleared at once, whereas LoadTheme holds this flag for the whole load.
    GamePlayerPrefs::SetBool(kAssetClick, false);
    ShowLoading();
    // A sample text without a record is a valid setup and means no catalogue; any other text has
    // to parse.
    if (IsNoText(str)) {
        themeConfig = std::nullopt;
        kn::Log::Error("themeConfig null");
    } else {
        themeConfig = kinora::ThemeConfig::FromJson(str);
    }
    pluginResponse = PluginResponse::FromJson(plugindata);
    // The package loaders of a debug build open their own data-folder files whatever the path.
    const std::string particles = pluginResponse.particlePath && pluginResponse.particlePath->path
                                      ? *pluginResponse.particlePath->path : std::string();
    // Debug runs call the stage without asking Reloads, so an absent path or an unset isReload
    // does not skip it. Just particle effects and equalizers are loaded here.
    co_await RunStage(StageOf(0), &particles);
    const std::string equalizers = pluginResponse.equalizerPath && pluginResponse.equalizerPath->path
                                       ? *pluginResponse.equalizerPath->path : std::string();
    // The last argument adds one log line, which RunStage writes for the equalizer kind alone.
    co_await RunStage(StageOf(1), &equalizers, true);
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    if (CategoriesSelectionUI* categories = CategoriesSelectionUI::instance.get()) categories->HideAllSlider();
    // One second passes between the stages and the start of the theme; LoadTheme waits a single
    // frame at that point.
    co_await kn::WaitForSeconds{1.0};
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->InitTheme();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->HideAllSelecableUI();
    if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->ShowVideoPlayer();
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->DisableLoading();
}

// Puts the theme scene back into its resting state and then lets BackToMenu tell the host.
// Playback is stopped before the default image goes in and the views are reset, and the host hears
// of it last. The components are looked up one by one, so a missing one skips just its own step.
void PluginInterface::BackToMainView() {
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->StopVideoAudioLoop();
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->SetDeafultImage();
    StopBackgroundMusic();
    if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->HideVideoPlayer();
    if (CategoriesSelectionUI* categories = CategoriesSelectionUI::instance.get()) categories->ShowCategoriSlider();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) {
        // The normal layout without restarting the music and slideshow just stopped; the mode
        // ends with it, so the next theme's first back key is not spent leaving a mode that is gone.
        screen->HideTransitionUIObjects();
        screen->isTransitionEditView = false;
    }
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->ResetThemeData();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->HideAllSelecableUI();
    // A second call during the delay repeats the reset above but starts no second routine, so one
    // return is reported to the host once.
    if (backtoMenu_.IsRunning()) return;
    backtoMenu_.Start(*this, BackToMenu());
}

kn::Routine PluginInterface::BackToMenu() {
    // The delay is a member, so it can be set from outside this routine. The overlay goes up after
    // the host has been told.
    co_await backtoMenuDelay_;
    OnBackSuccess();
    ShowLoading();
}

// Serves a theme that the host downloaded while this scene is already open. It leads to the same
// LoadTheme as a fresh start, by way of LoadThemeScene.
void PluginInterface::OnAssetDownload(const std::string& assetPath) {
    // LoadTheme reads the flag to choose its branch, so it has to be stored before the load
    // starts.
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, false);
    ShowLoading();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->StopVideoAudioLoop();
    StopBackgroundMusic();
    kn::Log::Error("OnAssetDownload called");
    LoadThemeScene(assetPath);
}

// The counterpart for a theme made on the device: LOCAL is true, which sends LoadTheme into the
// branch that writes THEME_PATH.
void PluginInterface::OnLocalCreate(const std::string& assetPath) {
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    StopBackgroundMusic();
    LoadThemeScene(assetPath);
}

// Despite the name no scene is loaded here, unlike in SplashManager: the present scene stays and
// its loading routine is started with the new description.
void PluginInterface::LoadThemeScene(const std::string& assetPath) {
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->SetDeafultImage();
    // Must come before ThemeUIInit, as LoadTheme takes the description from this key.
    GamePlayerPrefs::SetString(ConstantStrings::RES, assetPath);
    ShowLoading();
    ThemeUIInit();
}

// Switches from video to the images the user picked. An empty text changes nothing, not even the
// video.
void PluginInterface::OnImageSelectionDone(const std::string& data) {
    if (data.empty()) return;
    isVideoSelected = false;
    if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->HideVideoPlayer();
    // Parsed before the screen's texts are replaced: an unreadable selection throws and leaves the
    // screen's textData as it was.
    TextData selection = TextData::FromJson(data);
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    if (screen != nullptr) screen->textData = selection;
    // The slideshow receives the raw text, while the screen holds the parsed record.
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->LoadImage(data);
    if (screen != nullptr) {
        screen->EnableTransitionButton();
        screen->EnableTextButton();
    }
}

// The opposite switch to OnImageSelectionDone: music and slideshow are silenced and the transition
// button disabled before the video gets its path.
void PluginInterface::OnVideoSelected(const std::string& text) {
    isVideoSelected = true;
    if (kn::AudioPlayer* music = BackgroundMusic()) {
        // The clip is removed as well as stopped, unlike in StopBackgroundMusic, so the player
        // keeps no track that could be resumed.
        music->SetClip(nullptr);
        music->Stop();
    }
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->HideAllSelecableUI();
    if (CategoriesSelectionUI* categories = CategoriesSelectionUI::instance.get()) categories->ShowCategoriSlider();
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) {
        // The paths are reset along with the stop, so the pictures of the earlier selection are
        // not kept beside the video.
        slideshow->ResetImagePaths();
        slideshow->StopImageChanging();
    }
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->DisbaleTransitionButton();
    if (VideoPlayerAPI* video = VideoPlayerAPI::instance.get()) video->VideoSetPath(text);
}

void PluginInterface::OnUserVolume(const std::string& text) {
    // While a recording runs the message is dropped before its text is even read, so the sound
    // does not change in the middle of it.
    if (VideoManager* recorder = VideoManager::instance.get(); recorder && recorder->isRecording) return;
    // Parsed before the button is looked up: a text that is no flag throws and the mute state
    // stays as it is.
    const bool off = ParseFlagText(text);
    if (MuteUnmuteButton* mute = MuteUnmuteButton::instance.get()) mute->OnUserVolumeUpDown(off);
}

// Takes edited texts from the host and spreads them to the screen, the equalizer effect and the
// slideshow. Parsing into a local comes first, so an unreadable text throws before any of them has
// changed.
void PluginInterface::OnTextChangeData(const std::string& text) {
    TextData texts = TextData::FromJson(text);
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    if (screen != nullptr) screen->textData = texts;
    // The effect line and its announcement belong together: with equalizer text switched off
    // neither happens, but the slideshow below is still updated.
    if (screen != nullptr && screen->isEqualizerTextEnable) {
        // The equalizer effect's first text line shows the host's text.
        EqualizerManager* equalizers = EqualizerManager::instance.get();
        // Each link may be missing: the manager, the present effect, its text component or the
        // first line. A gap skips the text change but not the announcement that follows. An absent
        // equalizerText clears the line.
        kn::GameObject* effect = equalizers != nullptr ? equalizers->GetCurrentEffect() : nullptr;
        ParticleSFXUI* lines = effect != nullptr ? effect->GetComponent<ParticleSFXUI>() : nullptr;
        if (lines != nullptr && !lines->themeTextList.empty())
            if (kn::UiText* first = lines->themeTextList.front().get()) first->text = texts.equalizerText.value_or("");
        // The text editing view announces it; its listeners hear it also where the scene has
        // no such view.
        if (ViewEditText* editor = ViewEditText::instance.get()) editor->InvokeTextChanged();
        else if (ViewEditText::OnThemeTextChanged.HasSubscribers()) ViewEditText::OnThemeTextChanged.Raise();
    }
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) {
        // An absent list is passed on as absent and replaces the one held. The list is set before
        // the restart, so image changing begins with the new data.
        slideshow->imageListsData = texts.imageList;
        slideshow->StartImageChanging();
    }
}

}  // namespace kinora
