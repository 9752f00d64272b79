#pragma once
// A theme-like scene for the effect catalogue tests, built in code: a fixed-step engine, a
// preference store in a fresh folder, PluginInterface on a recording bridge, and helpers that
// make managers with named effect objects, buttons with borders and panels with containers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/Bridge.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/effects/BaseButton.h"
#include "system/host/PluginInterface.h"
#include "system/host/ProjectSettingsData.h"
#include "tests/support/RecordingBridge.h"

namespace kinora::test {

inline const std::string kEffectsBridge = "test.kinora.EffectsBridge";

class EffectsFixture : public ::testing::Test {
protected:
    EffectsFixture() : engine_(std::make_unique<kn::FixedStepClock>(0.1)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "effectsXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{3});
        host_ = std::make_unique<kn::RecordingBridge>(kEffectsBridge);
        scene_ = &engine_.CreateScene("Theme1");
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kEffectsBridge;
        plugin_ = scene_->CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
    }
    void TearDown() override {
        scene_ = nullptr;
        engine_.CreateScene("empty");  // the scene goes before the bridge and the store
        host_.reset();
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{});
        kn::PrefStore::SetCurrent(nullptr);
        std::filesystem::remove_all(dir_);
    }

    // Children named `names` under `parent`, all inactive (effect objects start hidden).
    std::vector<kn::GameObject*> Children(kn::GameObject* parent, std::initializer_list<const char*> names,
                                          bool active = false) {
        std::vector<kn::GameObject*> out;
        for (const char* n : names) {
            kn::GameObject* o = scene_->CreateObject(n, parent);
            o->SetActive(active);
            out.push_back(o);
        }
        return out;
    }
    std::vector<std::string> Names(const kn::GameObject* parent) const {
        std::vector<std::string> out;
        for (int i = 0; i < parent->childCount(); ++i) out.push_back(parent->GetChild(i)->name());
        return out;
    }
    std::vector<std::string> ActiveNames(const kn::GameObject* parent) const {
        std::vector<std::string> out;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->activeSelf()) out.push_back(parent->GetChild(i)->name());
        return out;
    }
    // A button object named `name` under `parent` carrying T, with a hidden border child.
    template <class T>
    T* Button(kn::GameObject* parent, const std::string& name) {
        kn::GameObject* o = scene_->CreateObject(name, parent);
        auto* b = o->AddComponent<T>();
        kn::GameObject* border = scene_->CreateObject("border", o);
        border->SetActive(false);
        b->border = border;
        return b;
    }
    std::vector<std::string> HostCalls() const {
        std::vector<std::string> out;
        for (const auto& c : host_->Calls()) out.push_back(c.Printable());
        return out;
    }

    kn::Engine engine_;
    kn::Scene* scene_ = nullptr;
    PluginInterface* plugin_ = nullptr;
    std::unique_ptr<kn::RecordingBridge> host_;
    std::filesystem::path dir_;
};

}  // namespace kinora::test
