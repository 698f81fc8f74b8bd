#pragma once
// Particles from a Particle Designer ".plist": gravity emitters (sprays, jets) and radial
// emitters (swirls). All particles draw as quads of one texture in one batch. The system runs
// on its own random generator, so effects never disturb the game's lrand48() sequence.
#include <random>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class PlistValue;

enum class ParticleEmitterMode { Gravity = 0, Radius = 1 };
// Free: particles live in world space, so a moving emitter leaves a trail. Relative: they
// follow the emitter's parent. Grouped: they move with the emitter itself.
enum class ParticlePositionType { Free, Relative, Grouped };

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1;
    // Ending size of -1 in a definition means "same as the start size".
    static constexpr float kStartSizeEqualToEndSize = -1;

    // Loads a definition through FileUtils. Null (logged once with the file name) when the file
    // is missing, malformed, not a dict, has a non-number where a number belongs, or defines
    // no particles. A missing texture is logged once and the particles draw as soft squares.
    // A file is parsed once and kept (an effect started every fraction of a second reads it
    // from memory); it is read again when its size or modification time changes.
    static ParticleSystem* create(const std::string& plistFile);
    // An empty system for code-built effects: set its fields, then it emits.
    static ParticleSystem* createWithTotalParticles(unsigned count);
    using Node::init;
    bool init(const std::string& plistFile);
    bool init(unsigned totalParticles);
    // Reads the definition keys; `name` is used in log lines and to find the texture next to it.
    bool initWithDictionary(const PlistValue& dict, const std::string& name);

    // Starts emitting again from the beginning (after stopSystem or a finished duration).
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return m_active; }
    // True when as many particles live as the system can hold.
    bool isFull() const { return m_particles.size() >= m_totalParticles; }
    unsigned getParticleCount() const { return unsigned(m_particles.size()); }
    // Removes the node from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { m_autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

    // Seconds of emission; kDurationInfinity emits until stopSystem().
    void setDuration(float seconds) { m_duration = seconds; }
    float getDuration() const { return m_duration; }
    // Particles per second.
    void setEmissionRate(float rate) { m_emissionRate = rate; }
    float getEmissionRate() const { return m_emissionRate; }
    // Most particles alive at once; dropping it kills the extra particles.
    void setTotalParticles(unsigned count);
    unsigned getTotalParticles() const { return m_totalParticles; }
    void setPositionType(ParticlePositionType type) { m_positionType = type; }
    ParticlePositionType getPositionType() const { return m_positionType; }
    void setEmitterMode(ParticleEmitterMode mode) { m_mode = mode; }
    ParticleEmitterMode getEmitterMode() const { return m_mode; }
    // Spread of emission points around the node's origin (± this many points).
    void setPosVar(Vec2 v) { m_posVar = v; }
    Vec2 getPosVar() const { return m_posVar; }

    void setLife(float s) { m_life = s; }
    void setLifeVar(float s) { m_lifeVar = s; }
    float getLife() const { return m_life; }
    // Degrees, counter-clockwise from +x (90 shoots up).
    void setAngle(float degrees) { m_angle = degrees; }
    void setAngleVar(float degrees) { m_angleVar = degrees; }
    float getAngle() const { return m_angle; }
    void setStartColor(Color4F c) { m_startColor = c; }
    void setStartColorVar(Color4F c) { m_startColorVar = c; }
    void setEndColor(Color4F c) { m_endColor = c; }
    void setEndColorVar(Color4F c) { m_endColorVar = c; }
    Color4F getStartColor() const { return m_startColor; }
    Color4F getEndColor() const { return m_endColor; }
    void setStartSize(float s) { m_startSize = s; }
    void setStartSizeVar(float s) { m_startSizeVar = s; }
    void setEndSize(float s) { m_endSize = s; }
    void setEndSizeVar(float s) { m_endSizeVar = s; }
    float getStartSize() const { return m_startSize; }
    float getEndSize() const { return m_endSize; }
    // Spin in degrees (clockwise, like node rotation).
    void setStartSpin(float d) { m_startSpin = d; }
    void setStartSpinVar(float d) { m_startSpinVar = d; }
    void setEndSpin(float d) { m_endSpin = d; }
    void setEndSpinVar(float d) { m_endSpinVar = d; }

    // Gravity mode.
    void setGravity(Vec2 g) { m_gravity = g; }
    Vec2 getGravity() const { return m_gravity; }
    void setSpeed(float s) { m_speed = s; }
    void setSpeedVar(float s) { m_speedVar = s; }
    float getSpeed() const { return m_speed; }
    void setRadialAccel(float a) { m_radialAccel = a; }
    void setRadialAccelVar(float a) { m_radialAccelVar = a; }
    void setTangentialAccel(float a) { m_tangentialAccel = a; }
    void setTangentialAccelVar(float a) { m_tangentialAccelVar = a; }
    // Radius mode: particles circle the origin, moving from the start to the end radius.
    void setStartRadius(float r) { m_startRadius = r; }
    void setStartRadiusVar(float r) { m_startRadiusVar = r; }
    void setEndRadius(float r) { m_endRadius = r; }
    void setEndRadiusVar(float r) { m_endRadiusVar = r; }
    void setRotatePerSecond(float d) { m_rotatePerSecond = d; }
    void setRotatePerSecondVar(float d) { m_rotatePerSecondVar = d; }

    // Null draws soft white squares.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc getBlendFunc() const { return m_blend; }

    void update(float dt) override;
    void draw() override;

private:
    struct Particle {
        Vec2 pos;     // relative to the origin below
        Vec2 origin;  // emitter reference at birth: world (free), parent (relative) or unused
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 velocity;  // gravity mode
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    };

    // The definition's numbers (false, logged, when it is refused) and its texture.
    bool readDefinition(const PlistValue& dict, const std::string& name);
    static Texture2D* definitionTexture(const PlistValue& dict, const std::string& name);
    void addParticle();
    void updateParticle(Particle& p, float dt);
    // Where the particle's origin lies in this node's space now.
    Vec2 originInNodeSpace(const Particle& p, const AffineTransform& worldToNode) const;
    Vec2 currentOrigin() const;
    float random01();
    // Uniform in [-1, 1].
    float randomMinus1To1();
    static Texture2D* softSquareTexture();

    std::vector<Particle> m_particles;
    unsigned m_totalParticles = 0;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    float m_elapsed = 0;
    float m_emitCounter = 0;
    float m_duration = kDurationInfinity;
    float m_emissionRate = 0;
    ParticlePositionType m_positionType = ParticlePositionType::Free;
    ParticleEmitterMode m_mode = ParticleEmitterMode::Gravity;
    Vec2 m_posVar;
    float m_life = 1, m_lifeVar = 0;
    float m_angle = 90, m_angleVar = 0;
    Color4F m_startColor{1, 1, 1, 1}, m_startColorVar{0, 0, 0, 0};
    Color4F m_endColor{1, 1, 1, 0}, m_endColorVar{0, 0, 0, 0};
    float m_startSize = 8, m_startSizeVar = 0, m_endSize = kStartSizeEqualToEndSize, m_endSizeVar = 0;
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    Vec2 m_gravity;
    float m_speed = 0, m_speedVar = 0;
    float m_radialAccel = 0, m_radialAccelVar = 0, m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    float m_startRadius = 0, m_startRadiusVar = 0, m_endRadius = 0, m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blend = BlendFunc::premultiplied();
    std::minstd_rand m_random;
};

}  // namespace engine
