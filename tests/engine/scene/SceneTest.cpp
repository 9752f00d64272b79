/*
 * Checks the object tree of a scene: sibling order, change of parent, activity inherited from
 * parents, and lookup by name or path. gtest builds the fixture anew for each test, so every test
 * starts with its own engine, one scene and one root object. Order is compared as the children's
 * names joined in index order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

std::string Names(const kn::GameObject& parent) {
    std::string out;
    for (int i = 0; i < parent.childCount(); ++i) out += parent.GetChild(i)->name();
    return out;
}

class Hierarchy : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the engine has to stand before the scene and the
    // scene before the root.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("test");
    kn::GameObject* root = scene.CreateObject("root");
};

TEST_F(Hierarchy, SiblingIndexMovesAndClamps) {
    struct Case {
        int from, to;
        // From and to are indexes in abc: moving 2 to 0 gives cab, while 99 clamps to the last
        // place and -5 to the first.
        const char* result;
    } cases[] = {{2, 0, "cab"}, {0, 2, "bca"}, {1, 1, "abc"}, {0, 99, "bca"}, {2, -5, "cab"}};
    for (const Case& c : cases) {
        kn::GameObject* p = root->CreateChild("p");
        for (const char* n : {"a", "b", "c"}) p->CreateChild(n);
        p->GetChild(c.from)->SetSiblingIndex(c.to);
        EXPECT_EQ(Names(*p), c.result) << c.from << " to " << c.to;
        engine.Destroy(p);
    }
    kn::GameObject* p = root->CreateChild("q");
    kn::GameObject* b = p->CreateChild("b");
    p->CreateChild("a");
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    b->SetAsLastSibling();
    EXPECT_EQ(b->GetSiblingIndex(), 1);
}

TEST_F(Hierarchy, ChangeOfParentAppendsLastAndFollowsActivity) {
    kn::GameObject* a = root->CreateChild("a");
    kn::GameObject* b = root->CreateChild("b");
    kn::GameObject* x = a->CreateChild("x");
    b->CreateChild("y");
    b->SetActive(false);
    x->SetParent(b);
    EXPECT_EQ(Names(*b), "yx");
    EXPECT_EQ(x->parent(), b);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_FALSE(x->activeInHierarchy());
    // A null parent makes x a root of the scene, appended after the fixture's root, and x no
    // longer inherits b's inactive state.
    x->SetParent(nullptr);
    EXPECT_EQ(x->parent(), nullptr);
    EXPECT_TRUE(x->activeInHierarchy());
    EXPECT_EQ(scene.GetRoot(scene.rootCount() - 1), x);
}

TEST_F(Hierarchy, FindChildLooksAtDirectChildrenOnlyIncludingInactiveOnes) {
    kn::GameObject* a = root->CreateChild("Panel");
    a->SetActive(false);
    a->CreateChild("Button");
    EXPECT_EQ(root->FindChild("Panel"), a);
    EXPECT_EQ(root->FindChild("Button"), nullptr);
    EXPECT_EQ(root->FindChild("Panel/Button"), a->GetChild(0));
    EXPECT_EQ(root->FindChild("panel"), nullptr) << "names match exactly";
    EXPECT_EQ(root->GetChild(5), nullptr);
    EXPECT_EQ(scene.Find("Button"), nullptr) << "scene search sees active objects only";
    EXPECT_EQ(scene.Find("Button", true), a->GetChild(0));
}

TEST_F(Hierarchy, PrintableText) { EXPECT_EQ(scene.CreateObject("fish")->ToString(), "fish (GameObject)"); }

}  // namespace
