/*
 * Takes finished frame textures and feeds them to a video encoder one frame behind the drawing, so
 * that waiting for pixels overlaps with useful work. On the GPU way, Take draws the texture into a
 * packed YUV picture, starts a read-back into one of two buffers and hands over the older one. On
 * the CPU way it reads RGBA, either at once or, once ReadBeforeDrawing has been called, in a hook
 * before the next frame is drawn. Frames reach the encoder in the order taken, and the last one
 * needs Drain. Everything runs on the thread that owns the GL context.
 */
#include "desktop/capture/GpuFrameReader.h"

#include <GLES3/gl3.h>

#include <deque>

#include "desktop/media/VideoEncoder.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace kinora::desktop {
namespace {

// No vertex data is needed: IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a triangle that covers
// the whole clip square.
constexpr const char* kVertex = R"(#version 300 es
void main() {
    // One triangle over the whole target.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// BT.601, limited range, as the encoder's own RGB conversion does it. Two programs, each drawn
// over its own rows (a rasteriser that runs both sides of a branch would pay twice otherwise):
// luma reads each pixel once (texelFetch when the sizes match, one bilinear tap otherwise);
// chroma takes one bilinear tap at the shared corner of each 2 x 2 block, their average.
// Points are in encoder pixels from the top-left corner (the texture's row 0 is the top).
constexpr const char* kLuma = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D kn_Source;
uniform vec2 kn_Size;
uniform int kn_Exact;  // the source has the encoder's size
out vec4 kn_Packed;
const vec3 kY = vec3(65.481, 128.553, 24.966) / 255.0;
float luma(int x, int y) {
    vec3 c = kn_Exact != 0 ? texelFetch(kn_Source, ivec2(x, y), 0).rgb
                           : texture(kn_Source, (vec2(x, y) + 0.5) / kn_Size).rgb;
    return dot(c, kY);
}
void main() {
    ivec2 t = ivec2(gl_FragCoord.xy);
    int x = t.x * 4;
    kn_Packed = vec4(luma(x, t.y), luma(x + 1, t.y), luma(x + 2, t.y), luma(x + 3, t.y)) + 16.0 / 255.0;
}
)";
// Each texel holds four chroma samples and so spans 8 source pixels. At width 720 a plane's row is
// 90 texels: texel 0 takes U at x = 1, 3, 5, 7 and texel 90 takes V at the same points. The first
// chroma row samples y = 1, the edge between pixel rows 0 and 1. The weights of kU and kV each sum
// to zero, so grey gives 128.
constexpr const char* kChroma = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D kn_Source;
uniform vec2 kn_Size;
out vec4 kn_Packed;
const vec3 kU = vec3(-37.797, -74.203, 112.0) / 255.0;
const vec3 kV = vec3(112.0, -93.786, -18.214) / 255.0;
void main() {
    ivec2 t = ivec2(gl_FragCoord.xy);
    int perRow = int(kn_Size.x) / 8;  // texels of one chroma row of one plane
    bool v = t.x >= perRow;
    vec3 k = v ? kV : kU;
    float x = float((v ? t.x - perRow : t.x) * 8), y = float((t.y - int(kn_Size.y)) * 2) + 1.0;
    vec2 s = 1.0 / kn_Size;
    kn_Packed = vec4(dot(texture(kn_Source, vec2(x + 1.0, y) * s).rgb, k),
                     dot(texture(kn_Source, vec2(x + 3.0, y) * s).rgb, k),
                     dot(texture(kn_Source, vec2(x + 5.0, y) * s).rgb, k),
                     dot(texture(kn_Source, vec2(x + 7.0, y) * s).rgb, k)) + 128.0 / 255.0;
}
)";

constexpr int kInFlight = 2;  // read-backs under way at most

// Returns 0 with the driver's log in `error`, cut to fit 1023 characters. A failed shader is
// deleted here, so the caller owns a shader only on success.
GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Owns the GL objects for one encoder size. An instance with `failed` set owns none and remembers
// the refusal, so that the same size is not tried and logged again for each frame.
struct GpuFrameReader::Gl {
    int width = 0, height = 0;  // encoder size the objects are made for
    bool failed = false;        // this size cannot go the GPU way
    struct Pass {
        GLuint program = 0;
        // The value -1 is what GL returns for a uniform the program lacks; the chroma program has
        // no kn_Exact.
        GLint source = -1, size = -1, exact = -1;
    } passes[2];  // luma, chroma
    GLuint vertexArray = 0, texture = 0, framebuffer = 0;
    // Buffer i and fence i belong to the same frame. While one buffer is being filled, the other
    // can be handed to the encoder.
    GLuint buffers[kInFlight] = {};
    GLsync fences[kInFlight] = {};
    std::deque<int> pending;  // buffers holding a frame, oldest first
    int next = 0;

    // Y takes W x H bytes, and U and V a quarter of that each: 720 x 1280 gives 1,382,400. The
    // packed texture has the same size, 180 x 1920 texels of 4 bytes.
    size_t Bytes() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * 3u / 2u; }

    // Needs the GL context to be current. It also runs on a half-built instance when Prepare
    // refuses, hence the checks; glDeleteBuffers ignores zero names by itself.
    ~Gl() {
        for (GLsync& f : fences)
            if (f) glDeleteSync(f);
        glDeleteBuffers(kInFlight, buffers);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (texture) glDeleteTextures(1, &texture);
        if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
        for (Pass& p : passes)
            if (p.program) glDeleteProgram(p.program);
    }
};

// Way::Gpu skips only the driver check; Prepare can still send a size the CPU way.
GpuFrameReader::GpuFrameReader(kn::Renderer& renderer, Way way)
    : renderer_(renderer),
      cpuOnly_(way == Way::Cpu || (way == Way::Default && SoftwareRenderer())) {}

// Needs a current context to get a name; a null name counts as hardware. Matching is by substring,
// as drivers add details around the name.
bool GpuFrameReader::SoftwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(soft) != std::string::npos) return true;
    return false;
}

GpuFrameReader::~GpuFrameReader() {
    // The hook captures `this`, so it must be gone before the reader is.
    if (engine_) engine_->RemoveHook(hookId_);
    if (lateFramebuffer_) glDeleteFramebuffers(1, &lateFramebuffer_);
}

// Switches the CPU way from reading inside Take to reading late. A second call does nothing, so
// one hook and one framebuffer exist at most.
void GpuFrameReader::ReadBeforeDrawing(kn::Engine& engine) {
    if (engine_) return;
    engine_ = &engine;
    hookId_ = engine.AddHook(kn::FramePhase::BeforeRender, [this] { ReadLate(); });
    glGenFramebuffers(1, &lateFramebuffer_);
}

// Runs from the hook or from DrainLate, whichever comes first; clearing lateName_ makes the second
// call do nothing. It has no encoder at hand, so the outcome is left in lateRead_ or lateFailed_
// for PushLate.
void GpuFrameReader::ReadLate() {
    if (lateName_ == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, lateFramebuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Waits for the rasteriser to finish this frame (and only this one: nothing of the
        // frame now starting has been drawn yet).
        picture_.width = lateWidth_;
        picture_.height = lateHeight_;
        // Four bytes a pixel: 720 x 1280 needs 3,686,400. A frame of the same size reuses the
        // storage.
        picture_.pixels.resize(static_cast<size_t>(lateWidth_) * static_cast<size_t>(lateHeight_) * 4u);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, lateWidth_, lateHeight_, GL_RGBA, GL_UNSIGNED_BYTE, picture_.pixels.data());
        lateRead_ = true;
    } else {
        lateFailed_ = true;
    }
    // Detached on both outcomes: a texture deleted elsewhere would otherwise be kept alive by this
    // framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    lateName_ = 0;
}

// Each flag is cleared before it is acted on, so a failure is reported once and a picture is
// pushed once. With neither set there is nothing to do, which is success.
bool GpuFrameReader::PushLate(VideoEncoder& encoder, std::string& error) {
    if (lateFailed_) {
        lateFailed_ = false;
        error = "cannot read the pixels of a recorded frame";
        return false;
    }
    if (!lateRead_) return true;
    lateRead_ = false;
    return PushPicture(encoder, error);
}

// ReadLate does the work only if the hook has not run since the last Take; then the picture, old
// or just read, goes out.
bool GpuFrameReader::DrainLate(VideoEncoder& encoder, std::string& error) {
    ReadLate();
    return PushLate(encoder, error);
}

// Builds everything in a local Gl and moves it into gl_ only when complete. The same size as last
// time returns the remembered answer, be it objects or a refusal.
bool GpuFrameReader::Prepare(int width, int height) {
    if (gl_ && gl_->width == width && gl_->height == height) return !gl_->failed;
    gl_.reset();
    auto gl = std::make_unique<Gl>();
    gl->width = width;
    gl->height = height;
    auto refuse = [&](const std::string& why) {
        kn::Log::Info("capture: frames of " + std::to_string(width) + "x" + std::to_string(height) +
                      " are converted on the CPU: " + why);
        // Replacing the instance frees whatever had been made so far; the fresh one carries just
        // the size and the refusal.
        gl = std::make_unique<Gl>();
        gl->width = width;
        gl->height = height;
        gl->failed = true;
        gl_ = std::move(gl);
        return false;
    };
    // Eight pixels of width fill one chroma texel, and two rows share one chroma row. 720 gives 90
    // texels a row; 724 would give 90.5.
    if (width % 8 != 0 || height % 2 != 0) return refuse("the width is not a multiple of 8");
    std::string error;
    for (int p = 0; p < 2; ++p) {
        Gl::Pass& pass = gl->passes[p];
        GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertex, error);
        GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, p == 0 ? kLuma : kChroma, error) : 0;
        if (!vs || !fs) {
            // A fragment shader that failed was already deleted by CompileStage, so just the
            // vertex shader is left to free.
            if (vs) glDeleteShader(vs);
            return refuse("the conversion program does not compile: " + error);
        }
        pass.program = glCreateProgram();
        glAttachShader(pass.program, vs);
        glAttachShader(pass.program, fs);
        glLinkProgram(pass.program);
        // GL keeps an attached shader until its program is deleted, so these deletes leave no
        // separate clean-up.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(pass.program, GL_LINK_STATUS, &linked);
        if (!linked) return refuse("the conversion program does not link");
        pass.source = glGetUniformLocation(pass.program, "kn_Source");
        pass.size = glGetUniformLocation(pass.program, "kn_Size");
        pass.exact = glGetUniformLocation(pass.program, "kn_Exact");
    }
    // Stays without attributes, as kVertex works from gl_VertexID.
    glGenVertexArrays(1, &gl->vertexArray);

    glGenTextures(1, &gl->texture);
    glBindTexture(GL_TEXTURE_2D, gl->texture);
    // A quarter of the width, since a texel packs four samples, and half as many rows again for
    // chroma: 720 x 1280 makes 180 x 1920.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width / 4, height * 3 / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &gl->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return refuse("the packed picture cannot be drawn into");

    glGenBuffers(kInFlight, gl->buffers);
    for (GLuint b : gl->buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        // Storage is allocated once per size and refilled by each read-back.
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(gl->Bytes()), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return refuse("the read-back buffers cannot be made");
    gl_ = std::move(gl);
    return true;
}

// The way without a hook: the wait for the pixels happens here, inside Take.
bool GpuFrameReader::TakeCpu(uint32_t glName, VideoEncoder& encoder, std::string& error) {
    // One buffer, read into and converted from in turn: the encoder converts the frame to YUV
    // before PushFrame returns.
    if (!renderer_.ReadNativeTexture(glName, picture_)) {
        error = "cannot read the pixels of texture " + std::to_string(glName);
        return false;
    }
    return PushPicture(encoder, error);
}

bool GpuFrameReader::PushPicture(VideoEncoder& encoder, std::string& error) {
    if (!encoder.PushFrame(picture_.pixels.data(), picture_.width, picture_.height)) {
        error = encoder.LastError();
        return false;
    }
    // Counted once the encoder has accepted the frame, unlike gpuFrames_, which counts at
    // submission.
    ++cpuFrames_;
    return true;
}

// Needs a non-empty `pending`. The entry is removed before anything can fail, so a bad frame is
// not tried again and its buffer is free for reuse.
bool GpuFrameReader::CompleteOldest(VideoEncoder& encoder, std::string& error) {
    Gl& gl = *gl_;
    const int i = gl.pending.front();
    gl.pending.pop_front();
    if (gl.fences[i]) {
        // Waits at most ten seconds, given in nanoseconds. The flush bit makes sure the fence has
        // been sent to the GPU, without which the wait might not end.
        glClientWaitSync(gl.fences[i], GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{10} * 1000 * 1000 * 1000);
        glDeleteSync(gl.fences[i]);
        gl.fences[i] = nullptr;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.buffers[i]);
    const auto* planes = static_cast<const uint8_t*>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(gl.Bytes()), GL_MAP_READ_BIT));
    bool ok = planes != nullptr;
    if (!ok) {
        error = "the read-back of a frame could not be mapped";
    } else {
        const size_t w = static_cast<size_t>(gl.width), h = static_cast<size_t>(gl.height);
        VideoEncoder::YuvLayout layout;
        // U and V rows lie side by side, so V starts half a row after U and all three planes step
        // by the full width. For 720 x 1280 the offsets are 0, 921,600 and 921,960.
        layout.offset[0] = 0;
        layout.offset[1] = w * h;
        layout.offset[2] = w * h + w / 2;
        layout.stride[0] = layout.stride[1] = layout.stride[2] = gl.width;
        ok = encoder.PushYuvFrame(planes, gl.Bytes(), layout);
        if (!ok) error = encoder.LastError();
        // `planes` is invalid from here on, so the push has to come first.
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return ok;
}

// Success means the frame was accepted, not that it was encoded: an error from the encoder may
// belong to the frame before.
bool GpuFrameReader::Take(uint32_t glName, VideoEncoder& encoder, std::string& error) {
    const VideoEncoderSettings& settings = encoder.Settings();
    const kn::Vec2 sourceSize = renderer_.NativeTextureSize(glName);
    if (sourceSize.x <= 0 || sourceSize.y <= 0) {
        error = "cannot read the pixels of texture " + std::to_string(glName);
        return false;
    }
    if (cpuOnly_ || !Prepare(settings.width, settings.height)) {
        if (gl_ && !gl_->pending.empty() && !Drain(encoder, error)) return false;
        // Without the hook nothing would read the texture before it is drawn over, so it is read
        // now.
        if (!engine_) return TakeCpu(glName, encoder, error);
        glFlush();  // the rasteriser starts on this frame now
        if (!DrainLate(encoder, error)) return false;  // the frame before, read before this one drew
        // The framebuffer holds just one late frame, so the previous one had to go out above
        // before this texture is attached.
        glBindFramebuffer(GL_FRAMEBUFFER, lateFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        lateName_ = glName;
        lateWidth_ = static_cast<int>(sourceSize.x);
        lateHeight_ = static_cast<int>(sourceSize.y);
        return true;
    }
    // A late frame can be waiting if the encoder size has changed from one on the CPU way; it is
    // older and goes first.
    if (!DrainLate(encoder, error)) return false;
    Gl& gl = *gl_;
    // Frees a buffer for this frame. Usually at most one is pending here; two can remain after a
    // return on a GL error.
    if (static_cast<int>(gl.pending.size()) == kInFlight && !CompleteOldest(encoder, error)) return false;

    // Draw the packed planes. The renderer sets its whole state at each pass, so only what
    // this pass needs is set here.
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    glViewport(0, 0, gl.width / 4, gl.height * 3 / 2);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    glBindVertexArray(gl.vertexArray);
    glEnable(GL_SCISSOR_TEST);
    // With equal sizes luma fetches pixels directly; otherwise it samples and so scales.
    const bool exact = static_cast<int>(sourceSize.x) == gl.width && static_cast<int>(sourceSize.y) == gl.height;
    for (int p = 0; p < 2; ++p) {
        const Gl::Pass& pass = gl.passes[p];
        glUseProgram(pass.program);
        glUniform1i(pass.source, 0);
        glUniform2f(pass.size, static_cast<float>(gl.width), static_cast<float>(gl.height));
        if (pass.exact >= 0) glUniform1i(pass.exact, exact ? 1 : 0);
        // The scissor keeps each program to its own rows: at 720 x 1280 luma fills rows 0 to 1279
        // and chroma rows 1280 to 1919.
        if (p == 0) glScissor(0, 0, gl.width / 4, gl.height);
        else glScissor(0, gl.height, gl.width / 4, gl.height / 2);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);

    // Buffers are used in turn and completed oldest first, so with fewer than two pending this one
    // is free.
    const int i = gl.next;
    gl.next = (gl.next + 1) % kInFlight;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.buffers[i]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound the null pointer means offset 0 in it, and the call can return
    // before the pixels arrive.
    glReadPixels(0, 0, gl.width / 4, gl.height * 3 / 2, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Placed after the read-back, so that its signal covers the copy into the buffer as well as
    // the drawing.
    gl.fences[i] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    gl.pending.push_back(i);
    ++gpuFrames_;
    if (glGetError() != GL_NO_ERROR) {
        error = "the GPU conversion of a frame failed";
        return false;
    }
    // The frame before this one has had this frame's drawing to finish in.
    if (gl.pending.size() > 1) return CompleteOldest(encoder, error);
    // The first frame stays pending until the next Take or Drain.
    return true;
}

// Call it after the last Take, or the frame still held back is missing from the video. It stops at
// the first failure.
bool GpuFrameReader::Drain(VideoEncoder& encoder, std::string& error) {
    if (!DrainLate(encoder, error)) return false;
    while (gl_ && !gl_->pending.empty())
        if (!CompleteOldest(encoder, error)) return false;
    return true;
}

// Forgets the frames not handed over yet without encoding them. Programs, texture and buffers stay
// for the next Take, and `next` may keep its value because no buffer is pending any more.
void GpuFrameReader::Drop() {
    if (lateName_ != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, lateFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    lateName_ = 0;
    lateRead_ = lateFailed_ = false;
    if (!gl_) return;
    for (GLsync& f : gl_->fences) {
        if (f) glDeleteSync(f);
        f = nullptr;
    }
    gl_->pending.clear();
}

}  // namespace kinora::desktop
