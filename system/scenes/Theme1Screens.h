#pragma once
// The screens of the theme scene "Theme1", in layer units of the 720 x 1280 reference (each
// layer scales to its target, matching width and height halfway):
//
//   ViewController                  the view stack; ViewAnimation is the view shown first
//   ViewAnimation                   the base view (an empty camera layer); its canvasRefrence is
//                                   the slideshow's layer, where effect objects are dragged
//   ViewAniamtionUI                 the editing screen: canvasUI, a camera layer over the theme
//     TopBar/CloseButton            leave the theme (the exit view)
//     TopBar/CloseTransitionButton  leave transition editing (hidden outside it)
//     TopBar/SaveUI/SaveButton      the quality choice, then the save
//     LeftUI                        GalleryButton, VideoButton, AudioButton, TextButton, MuteButton
//     RightUI                       ParticleButton, EqualizerButton, FrameButton, OverlayButton,
//                                   FilterButton, TransitionButton
//       <Tool>Button/Icon           the tool's icon (framesGUI … audioGUI), Disc, Label
//     PlayButton                    one pass through the images (transition editing only)
//     TransitionStrip               empty: the transition editor's strip is placed here
//     SlideMenu                     the sliding menu: Frame (the sliders, OpenButton), Menu (every
//                                   selection panel and the particle category bar), ClosedButton
//   ViewExit                        exitCanvasUI, a camera layer: Dialog/HomeButton, Dialog/NoButton
//   ViewMenu, ViewWarning           overlay layers; the menu's ReloadButton opens the warning,
//                                   whose Dialog/ReloadButton reloads the theme
//   ViewQuality                     overlay layer: Sheet/Low, Sheet/Mid, Sheet/High (each with its
//                                   Border), Sheet/SaveButton (confirm), Sheet/NoButton
//   ViewEditText                    overlay layer: Dialog/InputField (with TextShadow copies under
//                                   Dialog/Preview), Dialog/DoneButton, CancelButton, HomeButton
//   LoaderManager                   overlay layer above all: Loader (Heading, Percentage/Text,
//                                   Percentage/Bar/Fill, Warning), ExitDialog (YesButton, NoButton)
//   ScreenPictures                  the icons and rounded shapes the screens show
//
// Every control sits in the editing screen's or the exit view's layer (switched out of the
// camera image while saving) or in an overlay layer, so no control reaches a recorded frame.
#include "engine/scene/Scene.h"

namespace kn {
class Canvas;
class GameObject;
}  // namespace kn

namespace kinora {

struct Theme1Slideshow;
struct Theme1Effects;
struct Theme1Filters;
class LoaderManager;
class SlideMenu;
class ViewAniamtionUI;
class ViewAnimation;
class ViewController;
class ViewEditText;
class ViewExit;
class ViewMenu;
class ViewQuality;
class ViewWarning;
class ScreenPictures;

struct Theme1Screens {
    ViewController* views = nullptr;
    ViewAnimation* base = nullptr;
    ViewAniamtionUI* screen = nullptr;
    ViewExit* exit = nullptr;
    ViewMenu* menu = nullptr;
    ViewWarning* warning = nullptr;
    ViewQuality* quality = nullptr;
    ViewEditText* editText = nullptr;
    LoaderManager* loader = nullptr;
    SlideMenu* slideMenu = nullptr;
    ScreenPictures* pictures = nullptr;
    // For the transition editor's strip and reorder cards: the editing screen's layer (camera
    // mode outside saving), and the empty full-screen object inside it where the strip goes
    // (above the toolbars, below the slide menu; shown and hidden with the editing screen).
    kn::Canvas* editingLayer = nullptr;
    kn::GameObject* transitionStripParent = nullptr;
};

// Builds the screens around `screen` (the editing screen's object, already made) and moves the
// selection panels of `effects` and `filters` into the slide menu. Call after the slideshow,
// effects and filters are built.
Theme1Screens BuildTheme1Screens(kn::Scene& scene, ViewAniamtionUI* screen, const Theme1Slideshow& slideshow,
                                 const Theme1Effects& effects, const Theme1Filters& filters);

// The transition editor's strip and reorder screen are built right after, into
// `transitionStripParent` and `editingLayer` (Theme1TransitionStrip.h).

}  // namespace kinora
