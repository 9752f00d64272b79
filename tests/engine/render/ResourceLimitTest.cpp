// Creations once every slot of a kind is taken: logged, drawing nothing, leaking no GL name.
#include <GLES3/gl3.h>

#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

class ResourceLimit : public RenderTest {};

TEST_F(ResourceLimit, ATextureMadeWhenAllSlotsAreTakenIsLoggedDrawsNothingAndLeaksNoName) {
    // Failed creations hold slots too (they must be destroyed); they are the cheap way to fill.
    Log::SetConsoleEnabled(false);
    std::vector<TextureId> held;
    held.reserve(0xFFFE);
    for (;;) {
        TextureId t = renderer_->MakeTexture({.width = 0, .height = 0});
        if (renderer_->State(t) == ResourceState::Failed && held.size() == 0xFFFE) break;
        held.push_back(t);
        if (held.size() > 0x10000) break;  // the pool has no limit: the checks below fail
    }
    Log::SetConsoleEnabled(true);

    GLuint before = 0;
    glGenTextures(1, &before);
    glDeleteTextures(1, &before);
    const uint8_t red[4] = {255, 0, 0, 255};
    LogCapture log;
    TextureId full = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = red, .label = "picture"});
    GLuint after = 0;
    glGenTextures(1, &after);
    glDeleteTextures(1, &after);

    EXPECT_TRUE(static_cast<bool>(full)) << "a failed handle, never 'none'";
    EXPECT_EQ(renderer_->State(full), ResourceState::Failed);
    EXPECT_EQ(renderer_->NativeHandle(full), 0u);
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: texture 'picture' not made: all 65534 texture slots are in use"));
    for (GLuint name = before + 1; name < after; ++name) EXPECT_FALSE(glIsTexture(name)) << "leaked GL name " << name;

    renderer_->BeginPass({.clearColor = {0, 0, 1, 1}});
    Quad q;
    q.size = {64, 64};
    q.texture = full;
    renderer_->Draw(q);
    renderer_->EndPass();
    Image screen;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(screen));
    EXPECT_EQ(screen.Pixel(32, 32), (std::array<uint8_t, 4>{0, 0, 255, 255})) << "draws nothing, not white";
    renderer_->DestroyTexture(full);  // harmless

    // A freed slot makes creation work again.
    renderer_->DestroyTexture(held.back());
    TextureId again = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = red});
    EXPECT_EQ(renderer_->State(again), ResourceState::Valid);
}

}  // namespace
}  // namespace kn::test
