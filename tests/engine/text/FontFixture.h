/*
 * Base fixture for text tests: the font registry is shared by a whole suite, while each test gets
 * its own layout built on it.
 */
#pragma once
// The installed theme fonts, loaded once per test suite.
#include <gtest/gtest.h>

#include <memory>

#include "engine/text/FontRegistry.h"
#include "engine/text/TextLayout.h"

namespace kn::test {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registry_ = std::make_unique<FontRegistry>();
        loaded_ = registry_->LoadThemeFonts();
    }
    static void TearDownTestSuite() { registry_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << "fonts missing from " << FontRegistry::DefaultDirectory()
                             << "; run ./run setup (assets/fonts/install.sh)";
        layout_ = std::make_unique<TextLayout>(*registry_);
    }
    // The name must be a registered one, spelled exactly, since the result of Find is
    // dereferenced.
    Font& F(std::string_view name) { return *registry_->Find(name); }

    static inline std::unique_ptr<FontRegistry> registry_;
    static inline bool loaded_ = false;
    std::unique_ptr<TextLayout> layout_;
};

}  // namespace kn::test
