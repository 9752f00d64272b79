#pragma once
// Frames for the encoder, converted on the GPU: each frame's texture is drawn once into a
// packed YUV 4:2:0 picture at the encoder's size (scaling and BT.601 conversion in one pass),
// and only those planes are read back, through pixel buffer objects: frame N is read back while
// frame N + 1 is drawn, and reaches the encoder when N + 1 is taken (or at Drain).
//
// Packed layout, one RGBA8 texel holding four 8-bit samples, W/4 × 3H/2 texels, rows as read
// back: rows 0 … H−1 the Y plane; rows H … 3H/2−1 the U plane in the left half and the V plane
// in the right half (so every plane's row stride is W bytes). Chroma is the average of each
// 2 × 2 block.
//
// Where the GPU path cannot serve (an encoder width not a multiple of 8, a program or buffer the
// driver refuses), frames go the CPU way: the RGBA texture is read back and the encoder scales
// and converts it on its own thread. The reason is logged once.
//
// Which way is the default depends on the driver: on a software rasteriser (Mesa's llvmpipe)
// the conversion pass costs the same CPU as the encoder's conversion and adds to the cores
// that draw, measured at 720 x 1280: about 4 ms a frame more, so there the CPU way is the
// default. A GPU takes the GPU way.
//
// Thread: the thread whose GL context is current (the engine's main thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "desktop/host/FrameSource.h"

namespace kn {
class Engine;
class Renderer;
}

namespace kinora::desktop {

class GpuFrameReader : public FrameSource {
public:
    enum class Way { Default, Gpu, Cpu };
    GpuFrameReader(kn::Renderer& renderer, Way way = Way::Default);
    // The GL context's renderer is a software rasteriser.
    static bool SoftwareRenderer();
    ~GpuFrameReader() override;

    // From now on the CPU way reads each frame in the engine's before-render hook of the next
    // frame that runs (see above). The engine must outlive the reader.
    void ReadBeforeDrawing(kn::Engine& engine);

    bool Take(uint32_t glName, VideoEncoder& encoder, std::string& error) override;
    bool Drain(VideoEncoder& encoder, std::string& error) override;
    void Drop() override;

    // Frames that went the GPU way / the CPU way so far (tests).
    int64_t GpuFrames() const { return gpuFrames_; }
    int64_t CpuFrames() const { return cpuFrames_; }

private:
    struct Gl;
    bool TakeCpu(uint32_t glName, VideoEncoder& encoder, std::string& error);
    bool Prepare(int width, int height);  // GL objects for that encoder size; false: CPU way
    bool CompleteOldest(VideoEncoder& encoder, std::string& error);
    void ReadLate();  // the late frame's pixels into picture_
    bool PushLate(VideoEncoder& encoder, std::string& error);  // what ReadLate read, to the encoder
    bool PushPicture(VideoEncoder& encoder, std::string& error);  // picture_, read back, to the encoder
    bool DrainLate(VideoEncoder& encoder, std::string& error);

    kn::Renderer& renderer_;
    kn::Image picture_;  // the CPU way's read-back
    bool cpuOnly_;
    std::unique_ptr<Gl> gl_;
    int64_t gpuFrames_ = 0;
    int64_t cpuFrames_ = 0;

    // Reading late: the frame taken last (attached to lateFramebuffer_) and whether its pixels
    // are in picture_ yet.
    kn::Engine* engine_ = nullptr;
    int hookId_ = 0;
    uint32_t lateFramebuffer_ = 0;
    uint32_t lateName_ = 0;  // 0: no frame waits to be read
    int lateWidth_ = 0, lateHeight_ = 0;
    bool lateRead_ = false;     // picture_ holds a frame not handed over yet
    bool lateFailed_ = false;   // the late read failed: the next Take or Drain reports it
};

}  // namespace kinora::desktop
