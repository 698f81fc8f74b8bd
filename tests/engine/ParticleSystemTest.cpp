/*
 * Tests particle systems built from definition files: parsing and refusal of bad values, emission
 * over time, lifetime, drawing and reloading. Each test writes a definition into a temporary
 * directory, creates a system from its path, adds it to the running scene and steps time. Checks
 * then look at particle counts, at logged lines, or at pixels after visiting the system inside a
 * render texture. The helper that builds definitions supplies a complete valid set of keys, so a
 * test names only what it changes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "EngineTest.h"
#include "engine/PlatformTestSupport.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A Particle Designer style definition; `overrides` replace or add keys (value is raw XML).
std::string definition(const std::map<std::string, std::string>& overrides = {}) {
    // The base system has speed 0, so particles stay where they are born, and a lifespan of 10 s,
    // so none die in a short test. The texture name points at no existing file on purpose.
    std::map<std::string, std::string> keys = {
        {"maxParticles", "<integer>100</integer>"},
        {"particleLifespan", "<real>10</real>"},
        {"duration", "<real>-1</real>"},
        {"emitterType", "<integer>0</integer>"},
        {"angle", "<real>90</real>"},
        {"speed", "<real>0</real>"},
        {"startParticleSize", "<real>8</real>"},
        {"finishParticleSize", "<real>-1</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>1</real>"},
        {"startColorBlue", "<real>1</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorAlpha", "<real>1</real>"},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>771</integer>"},
        {"textureFileName", "<string>missing_particle.png</string>"},
    };
    // Values go into the XML unescaped, which lets a test put a wrong type or a nested dict under
    // a key.
    for (const auto& [k, v] : overrides) keys[k] = v;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) xml += "<key>" + k + "</key>" + v + "\n";
    return xml + "</dict></plist>\n";
}

// Fixture with a running scene and a directory for definition files. The directory lives as long
// as the test, so a test can overwrite a file and load the same path again.
class ParticleSystemTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
    }
    std::string write(const std::string& name, const std::string& text) { return m_dir.write(name, text); }

    testsupport::TempDir m_dir;
    Scene* m_scene = nullptr;
};

TEST_F(ParticleSystemTest, EmitsAtTheRateGivenByCountOverLifespan) {
    // Without an emissionRate the rate is maxParticles / particleLifespan. The third case would
    // emit 5 / 0.1 = 50 per second but holds at 5 living particles. The last emits 20 per second
    // and each lives 0.5 s, so about 10 are alive at once.
    struct Case {
        std::map<std::string, std::string> keys;
        float seconds;
        int expected;
    } cases[] = {
        {{}, 1.0f, 10},                                                                   // 100 / 10 s
        {{{"emissionRate", "<real>30</real>"}}, 1.0f, 30},
        {{{"maxParticles", "<integer>5</integer>"}, {"particleLifespan", "<real>0.1</real>"}}, 2.0f, 5},  // capped
        {{{"particleLifespan", "<real>0.5</real>"}, {"emissionRate", "<real>20</real>"}}, 2.0f, 10},      // dying
    };
    int n = 0;
    for (const Case& c : cases) {
        ParticleSystem* ps = ParticleSystem::create(write("p" + std::to_string(n++) + ".plist", definition(c.keys)));
        ASSERT_NE(ps, nullptr);
        m_scene->addChild(ps);
        runSeconds(c.seconds);
        // One particle of slack absorbs the rounding of time to whole frames. The printed n is
        // already one past the index of the case.
        EXPECT_NEAR(int(ps->getParticleCount()), c.expected, 1) << n;
        ps->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, FinishedDurationWithAutoRemoveLeavesTheParent) {
    // Emission ends at 0.3 s and the last particle dies about 0.2 s later. The first check at 0.2
    // s falls inside emission, and the second at 1.0 s is well past the end.
    ParticleSystem* ps = ParticleSystem::create(write("burst.plist", definition({{"duration", "<real>0.3</real>"},
                                                                                 {"particleLifespan", "<real>0.2</real>"},
                                                                                 {"emissionRate", "<real>50</real>"}})));
    ASSERT_NE(ps, nullptr);
    ps->setAutoRemoveOnFinish(true);
    // A holder of its own makes the child count depend on this system alone. It also gives the
    // last check something to ask, since the system may be destroyed once it has removed itself.
    Node* holder = Node::create();
    m_scene->addChild(holder);
    holder->addChild(ps);
    runSeconds(0.2f);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0u);
    runSeconds(0.8f);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, StoppedSystemWithoutAutoRemoveStaysAndCanRestart) {
    ParticleSystem* ps = ParticleSystem::create(write("s.plist", definition({{"particleLifespan", "<real>0.2</real>"},
                                                                             {"emissionRate", "<real>50</real>"}})));
    m_scene->addChild(ps);
    runSeconds(0.5f);
    // Stopping ends emission but lets living particles age out, so the count reaches zero only
    // after their 0.2 s lifespan.
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    runSeconds(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), m_scene);
    ps->resetSystem();
    runSeconds(0.1f);
    EXPECT_GT(ps->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, BadDefinitionsGiveNullAndAreLoggedOnceWithTheFileName) {
    // Each definition fails for a different reason: XML cut off midway, an array as the root, a
    // string and a dict where numbers belong, and a system with room for no particles.
    struct Case {
        const char* file;
        std::string text;
    } cases[] = {
        {"truncated.plist", definition().substr(0, 200)},
        {"array.plist", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"wordy.plist", definition({{"maxParticles", "<string>lots</string>"}})},
        {"nested.plist", definition({{"speed", "<dict><key>a</key><real>1</real></dict>"}})},
        {"empty.plist", definition({{"maxParticles", "<integer>0</integer>"}})},
    };
    for (const Case& c : cases) {
        const std::string path = write(c.file, c.text);
        EXPECT_EQ(ParticleSystem::create(path), nullptr) << c.file;
        // The second attempt must fail as well, but without adding another line to the log.
        EXPECT_EQ(ParticleSystem::create(path), nullptr) << c.file;
        EXPECT_EQ(logCount(c.file), 1) << c.file;
    }
}

TEST_F(ParticleSystemTest, BlendValuesThatAreNoGLFactorAreLoggedAndReadAsTheDefault) {
    // A bad value on either side replaces the whole pair with the default, not just that factor.
    // 4294967297 is 2^32 + 1, which would pass as 1, a valid factor, if it were cut to 32 bits
    // before the range check.
    struct Case {
        const char* src;
        const char* dst;
        BlendFunc expected;
        bool logged;
    } cases[] = {
        {"<integer>1</integer>", "<integer>1</integer>", {GL_ONE, GL_ONE}, false},
        {"<integer>770</integer>", "<integer>1</integer>", {GL_ONE, GL_ONE}, false},  // SRC_ALPHA -> ONE
        {"<integer>772</integer>", "<integer>771</integer>", {GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false},
        {"<integer>-1</integer>", "<integer>771</integer>", BlendFunc::premultiplied(), true},
        {"<real>1e20</real>", "<integer>1</integer>", BlendFunc::premultiplied(), true},
        {"<integer>1</integer>", "<real>770.5</real>", BlendFunc::premultiplied(), true},
        {"<integer>1</integer>", "<integer>4294967297</integer>", BlendFunc::premultiplied(), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = "blend" + std::to_string(n++) + ".plist";
        ParticleSystem* ps =
            ParticleSystem::create(write(file, definition({{"blendFuncSource", c.src}, {"blendFuncDestination", c.dst}})));
        ASSERT_NE(ps, nullptr) << c.src << " " << c.dst;
        EXPECT_EQ(ps->getBlendFunc(), c.expected) << c.src << " " << c.dst;
        EXPECT_EQ(logCount("is not a GL blend factor pair"), c.logged ? 1 : 0) << c.src << " " << c.dst;
        // Cleared so that the next case counts only its own lines.
        m_log.clear();
    }
    // A count that does not fit reads as the default (none), so the definition is refused.
    EXPECT_EQ(ParticleSystem::create(write("huge.plist", definition({{"maxParticles", "<integer>1e30</integer>"}}))),
              nullptr);
    EXPECT_EQ(logCount("integer '1e30' out of range"), 1);
}

TEST_F(ParticleSystemTest, MissingTextureIsLoggedOnceAndParticlesStillDraw) {
    const std::string path = write("notex.plist", definition({{"emissionRate", "<real>60</real>"}}));
    ParticleSystem* ps = ParticleSystem::create(path);
    ASSERT_NE(ps, nullptr);
    // A second system from the same file shows that the missing texture is not reported again.
    ASSERT_NE(ParticleSystem::create(path), nullptr);
    EXPECT_EQ(logCount("missing_particle.png"), 1);
    // The emitter sits at the centre of the 60 x 60 target. Particles of size 8 that do not move
    // reach about 4 units from it, so (5, 5) must stay clear.
    ps->setPosition(30, 30);
    m_scene->addChild(ps);
    runSeconds(0.5f);
    RenderTexture* rt = RenderTexture::create(60, 60);
    rt->beginWithClear(0, 0, 0, 0);
    // Visited by hand between begin and end so that the particles draw into the texture, where
    // their alpha can be read.
    ps->visit();
    rt->end();
    EXPECT_GT(pixelAt(rt, 30, 30)[3], 128) << "a soft white square at the emitter";
    EXPECT_EQ(pixelAt(rt, 5, 5)[3], 0);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitterGroupedOnesFollow) {
    struct Case {
        ParticlePositionType type;
        bool atOldPlace;
    } cases[] = {{ParticlePositionType::Free, true}, {ParticlePositionType::Grouped, false}};
    for (const Case& c : cases) {
        // With room for one particle that lives 10 s, nothing new can be born after the move.
        // Whatever is drawn is the particle emitted at (20, 30), either left there or carried
        // along to (60, 30).
        ParticleSystem* ps = ParticleSystem::create(write("trail.plist", definition({{"maxParticles", "<integer>1</integer>"}})));
        ps->setPositionType(c.type);
        // The default rate of 1 / 10 s would leave the system empty for far longer than two
        // frames.
        ps->setEmissionRate(100);
        ps->setPosition(20, 30);
        m_scene->addChild(ps);
        runFrames(2);
        ASSERT_EQ(ps->getParticleCount(), 1u);
        ps->setPosition(60, 30);
        runFrames(1);
        RenderTexture* rt = RenderTexture::create(80, 60);
        rt->beginWithClear(0, 0, 0, 0);
        ps->visit();
        rt->end();
        // Both places are compared with the flag, so a particle drawn at both or at neither fails
        // too.
        EXPECT_EQ(pixelAt(rt, 20, 30)[3] > 128, c.atOldPlace);
        EXPECT_EQ(pixelAt(rt, 60, 30)[3] > 128, !c.atOldPlace);
        ps->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, GameRandomSequenceIsUntouched) {
    srand48(1234);
    const long first = lrand48();
    // Seeding again rewinds the sequence. If the particles drew from lrand48, the final call would
    // return a later number than the first one.
    srand48(1234);
    ParticleSystem* ps = ParticleSystem::create(
        write("r.plist", definition({{"angleVariance", "<real>180</real>"}, {"speed", "<real>50</real>"},
                                     {"speedVariance", "<real>20</real>"}, {"emissionRate", "<real>100</real>"}})));
    m_scene->addChild(ps);
    runSeconds(0.5f);
    // Makes sure that particles with random angle and speed were really emitted, as the sequence
    // check would otherwise prove nothing.
    EXPECT_GT(ps->getParticleCount(), 10u);
    EXPECT_EQ(lrand48(), first);
}

TEST_F(ParticleSystemTest, RadialEmitterKeepsParticlesOnTheRadius) {
    // Equal radii of 20 leave the particles no way inwards, and an angle variance of 180 spreads
    // them over the whole circle. Particles of size 2 on that ring cannot touch the centre.
    ParticleSystem* ps = ParticleSystem::create(
        write("swirl.plist", definition({{"emitterType", "<integer>1</integer>"},
                                         {"maxRadius", "<real>20</real>"},
                                         {"minRadius", "<real>20</real>"},
                                         {"rotatePerSecond", "<real>90</real>"},
                                         {"angleVariance", "<real>180</real>"},
                                         {"startParticleSize", "<real>2</real>"},
                                         {"emissionRate", "<real>200</real>"}})));
    ps->setPosition(40, 40);
    m_scene->addChild(ps);
    runSeconds(0.5f);
    RenderTexture* rt = RenderTexture::create(80, 80);
    rt->beginWithClear(0, 0, 0, 0);
    ps->visit();
    rt->end();
    EXPECT_EQ(pixelAt(rt, 40, 40)[3], 0) << "the centre stays empty";
    int onRing = 0;
    // Samples 36 points on the ring; adding 0.5 before the cast rounds to the nearest pixel. Birth
    // angles are random and leave gaps, so only more than 10 hits are required.
    for (int deg = 0; deg < 360; deg += 10) {
        const float a = deg * 3.14159265f / 180;
        onRing += pixelAt(rt, int(40 + 20 * std::cos(a) + 0.5f), int(40 + 20 * std::sin(a) + 0.5f))[3] > 0;
    }
    EXPECT_GT(onRing, 10);
}

}  // namespace

TEST_F(ParticleSystemTest, AFileIsReadOnceAndAgainWhenItChanges) {
    const std::string path = write("kept.plist", definition({{"maxParticles", "<integer>100</integer>"}}));
    // The steps share one path, so each result depends on what the file holds at that moment. An
    // unchanged file must give the same answer again, a refusal included, and a valid version
    // after a bad one must load.
    struct Step {
        const char* text;    // written over the file first; null: left as it is
        unsigned particles;  // 0: refused
    } steps[] = {
        {nullptr, 100},
        {nullptr, 100},
        {"<integer>5</integer>", 5},
        {"<string>lots</string>", 0},
        {nullptr, 0},
        {"<integer>12</integer>", 12},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text ? s.text : "unchanged");
        if (s.text) write("kept.plist", definition({{"maxParticles", s.text}}));
        ParticleSystem* ps = ParticleSystem::create(path);
        // A refused definition gives a null system, which is mapped to 0 to match the table.
        EXPECT_EQ(ps ? ps->getTotalParticles() : 0u, s.particles);
    }
    EXPECT_EQ(logCount("kept.plist: 'maxParticles' is string"), 1) << "the bad version is logged once";
}
