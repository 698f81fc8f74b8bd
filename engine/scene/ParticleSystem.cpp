/*
 * Reads particle definitions, then emits, moves and draws the particles. Creation from a file goes
 * through a cache of parsed files into readDefinition, which sets the lifespan, calls the counting
 * init and fills in the other settings; the texture is resolved last. From then on update() runs
 * by itself while the node is on stage: it emits by rate, ages and moves the living, and may
 * remove the finished system from its parent. draw() turns what is left into quads. All variances
 * draw from the one generator of the system, so the order of the random calls is part of the
 * result.
 */
#include "engine/scene/ParticleSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
constexpr float kDegToRad = 0.01745329252f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Compares as doubles, so a fractional, negative or huge number is turned down before it is ever
// cast to GLenum.
bool isBlendFactor(double v) {
    static constexpr GLenum kFactors[] = {
        GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE,
        GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA};
    for (GLenum f : kFactors)
        if (v == double(f)) return true;
    return false;
}

// Particle files name GL blend factors; with premultiplied texels and vertex colours a
// source factor of SRC_ALPHA would apply alpha twice, so it becomes ONE. A number that is no
// factor at all is logged and the premultiplied default used in its place.
BlendFunc blendFromDefinition(double src, double dst, const std::string& name) {
    BlendFunc blend = BlendFunc::premultiplied();
    // One bad number replaces the whole pair, not just its half. The pair 770, 771 (SRC_ALPHA,
    // ONE_MINUS_SRC_ALPHA) passes and leaves as ONE, ONE_MINUS_SRC_ALPHA.
    if (isBlendFactor(src) && isBlendFactor(dst)) {
        blend = {GLenum(src), GLenum(dst)};
    } else {
        logOnce("particle blend " + name, "particle: %s: blend %g %g is not a GL blend factor pair", name.c_str(),
                src, dst);
    }
    if (blend.src == GL_SRC_ALPHA) blend.src = GL_ONE;
    return blend;
}

// Parsed definition files by the name they were asked for, with what the file was when read.
struct CachedDefinition {
    std::string path;  // as found through the search paths
    // The search path version at lookup time; after a change the same name may lead to another
    // file.
    unsigned pathsVersion = 0;
    off_t size = -1;
    struct timespec modified {};
    std::optional<PlistValue> dict;  // nullopt: the file is bad (logged when read)
    std::string texturePath;         // the texture cache's key for the definition's texture
};

// Elements of an unordered_map stay where they are when it grows, so a pointer to an entry holds
// until that entry is erased.
std::unordered_map<std::string, CachedDefinition>& definitionCache() {
    static std::unordered_map<std::string, CachedDefinition> cache;
    return cache;
}

// Costs one stat call per created system instead of a parse. Size and modification time, down to
// the nanosecond, must both match.
bool sameFile(const CachedDefinition& d) {
    if (d.pathsVersion != FileUtils::instance().searchPathsVersion()) return false;
    struct stat st;
    if (stat(d.path.c_str(), &st) != 0) return false;
    return st.st_size == d.size && st.st_mtim.tv_sec == d.modified.tv_sec && st.st_mtim.tv_nsec == d.modified.tv_nsec;
}

// The cached definition of a file, read (again) when it is new or changed; null when missing.
CachedDefinition* cachedDefinition(const std::string& file) {
    auto& cache = definitionCache();
    auto it = cache.find(file);
    if (it != cache.end() && sameFile(it->second)) return &it->second;
    CachedDefinition d;
    d.pathsVersion = FileUtils::instance().searchPathsVersion();
    d.path = FileUtils::instance().fullPathForFilename(file);  // logs a missing file once
    struct stat st;
    if (d.path.empty() || stat(d.path.c_str(), &st) != 0) {
        // The file is gone, so its old contents must not be served any longer.
        if (it != cache.end()) cache.erase(it);
        return nullptr;
    }
    // Size and time are taken before the file is read: if it is rewritten in between, the stamp no
    // longer matches and the next request reads it again.
    d.size = st.st_size;
    d.modified = st.st_mtim;
    d.dict = loadPlistDict(file);  // logs a bad file once
    // A bad file is stored as well, so it is not parsed again until it changes. Replacing the
    // entry also forgets the old texture path.
    return &(cache[file] = std::move(d));
}

// Systems are seeded from a run-wide counter, so a headless run repeats exactly.
unsigned nextSeed() {
    static unsigned seed = 0x5eed;
    return seed++;
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return makeAutoreleased<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned count) {
    return makeAutoreleased<ParticleSystem>(count);
}

bool ParticleSystem::init(unsigned totalParticles) {
    // A system without room for particles is refused, which makes the create call fail.
    if (totalParticles == 0) return false;
    m_random.seed(nextSeed());
    m_totalParticles = totalParticles;
    // Large systems start with room for 4096 and grow when they need more.
    m_particles.reserve(std::min(totalParticles, 4096u));
    // This rate keeps a full system full: 100 particles living 2 seconds need 50 a second. The
    // lower bound avoids dividing by a zero lifespan. m_life must be set before this call to count
    // here.
    m_emissionRate = float(totalParticles) / std::max(m_life, 0.001f);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    scheduleUpdate();
    return true;
}

bool ParticleSystem::init(const std::string& plistFile) {
    CachedDefinition* d = cachedDefinition(plistFile);
    if (!d || !d->dict || !readDefinition(*d->dict, plistFile)) return false;
    // The entry keeps the texture's key and not the texture, so the cached definition does not
    // keep it in memory.
    Texture2D* texture = d->texturePath.empty() ? nullptr : TextureCache::instance().textureForKey(d->texturePath);
    if (!texture) {
        // First use, or the texture was dropped from the cache since.
        texture = definitionTexture(*d->dict, plistFile);
        // When nothing was found the path stays empty, and the next system of this file searches
        // again.
        d->texturePath = texture ? texture->getPath() : std::string();
    }
    setTexture(texture);
    return true;
}

// Bypasses the definition cache. The name serves for log messages and for finding a texture in the
// same folder.
bool ParticleSystem::initWithDictionary(const PlistValue& dict, const std::string& name) {
    if (!readDefinition(dict, name)) return false;
    setTexture(definitionTexture(dict, name));
    return true;
}

bool ParticleSystem::readDefinition(const PlistValue& dict, const std::string& name) {
    // Every key but the texture names is a number; a value of another kind means the file is
    // not what it claims to be, so the whole definition is refused rather than half used.
    for (const PlistEntry& e : dict.entries()) {
        if (e.key == "textureFileName" || e.key == "textureImageData" || e.key == "configName") continue;
        // A string passes if it reads as a number: asNumber returns the NaN given as its default
        // when it does not.
        const auto t = e.value.type();
        // Null is a number the parser could not hold; it was logged and reads as the default.
        const bool numeric = t == PlistValue::Type::Integer || t == PlistValue::Type::Real ||
                             t == PlistValue::Type::Bool || t == PlistValue::Type::Null ||
                             (t == PlistValue::Type::String &&
                              !std::isnan(e.value.asNumber(std::numeric_limits<double>::quiet_NaN())));
        if (!numeric) {
            logOnce("particle " + name, "particle: %s: '%s' is %s, expected a number", name.c_str(), e.key.c_str(),
                    plistTypeName(t));
            return false;
        }
    }
    // A missing key gives the default, which is 0 unless stated.
    auto num = [&dict](const char* key, double def = 0) {
        const PlistValue* v = dict.find(key);
        return v ? float(v->asNumber(def)) : float(def);
    };
    const float maxParticles = num("maxParticles");
    // Written as a negation so that NaN fails too. A count of 0.5 is refused here, as it would
    // truncate to zero.
    if (!(maxParticles >= 1)) {
        logOnce("particle " + name, "particle: %s defines no particles (maxParticles)", name.c_str());
        return false;
    }
    // Must come before init, which derives a rate from it. A negative lifespan becomes 0.
    m_life = std::max(0.0f, num("particleLifespan", 1));
    // Capped before the conversion, because casting a float beyond the range of unsigned is
    // undefined. A count of 250.7 becomes 250.
    if (!init(unsigned(std::min(maxParticles, 100000.0f)))) return false;

    m_angle = num("angle", 90);
    m_angleVar = num("angleVariance");
    m_duration = num("duration", kDurationInfinity);
    const PlistValue* src = dict.find("blendFuncSource");
    const PlistValue* dst = dict.find("blendFuncDestination");
    m_blend = blendFromDefinition(src ? src->asNumber(GL_ONE) : GL_ONE,
                                  dst ? dst->asNumber(GL_ONE_MINUS_SRC_ALPHA) : GL_ONE_MINUS_SRC_ALPHA, name);
    m_startColor = {num("startColorRed", 1), num("startColorGreen", 1), num("startColorBlue", 1), num("startColorAlpha", 1)};
    m_startColorVar = {num("startColorVarianceRed"), num("startColorVarianceGreen"), num("startColorVarianceBlue"),
                       num("startColorVarianceAlpha")};
    // Without finish colours, particles turn white and fade out, since only alpha defaults to 0.
    m_endColor = {num("finishColorRed", 1), num("finishColorGreen", 1), num("finishColorBlue", 1),
                  num("finishColorAlpha", 0)};
    m_endColorVar = {num("finishColorVarianceRed"), num("finishColorVarianceGreen"), num("finishColorVarianceBlue"),
                     num("finishColorVarianceAlpha")};
    m_startSize = num("startParticleSize", 8);
    m_startSizeVar = num("startParticleSizeVariance");
    // Without this key the size stays constant: addParticle sees the marker and computes no size
    // change.
    m_endSize = num("finishParticleSize", kStartSizeEqualToEndSize);
    m_endSizeVar = num("finishParticleSizeVariance");
    // The designer's emitter position becomes the node's; game code usually moves it anyway.
    setPosition(num("sourcePositionx"), num("sourcePositiony"));
    m_posVar = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
    m_startSpin = num("rotationStart");
    m_startSpinVar = num("rotationStartVariance");
    m_endSpin = num("rotationEnd");
    m_endSpinVar = num("rotationEndVariance");
    // Exactly 1 selects Radius; other values, and a missing key, mean Gravity.
    m_mode = num("emitterType") == 1 ? ParticleEmitterMode::Radius : ParticleEmitterMode::Gravity;
    m_gravity = Vec2(num("gravityx"), num("gravityy"));
    m_speed = num("speed");
    m_speedVar = num("speedVariance");
    m_radialAccel = num("radialAcceleration");
    m_radialAccelVar = num("radialAccelVariance");
    m_tangentialAccel = num("tangentialAcceleration");
    m_tangentialAccelVar = num("tangentialAccelVariance");
    // Particles start at the file's maxRadius and travel to its minRadius, so by default they move
    // inwards.
    m_startRadius = num("maxRadius");
    m_startRadiusVar = num("maxRadiusVariance");
    m_endRadius = num("minRadius");
    m_endRadiusVar = num("minRadiusVariance");
    m_rotatePerSecond = num("rotatePerSecond");
    m_rotatePerSecondVar = num("rotatePerSecondVariance");
    m_lifeVar = num("particleLifespanVariance");
    const float rate = num("emissionRate", -1);
    // Replaces the rate set in init. A missing, zero or negative rate falls back to the one that
    // keeps the system full.
    m_emissionRate = rate > 0 ? rate : float(m_totalParticles) / std::max(m_life, 0.001f);
    return true;
}

Texture2D* ParticleSystem::definitionTexture(const PlistValue& dict, const std::string& name) {
    const std::string textureFile = dict.string("textureFileName");
    Texture2D* texture = nullptr;
    if (!textureFile.empty()) {
        // A texture next to the definition wins over one of the same name on the search path.
        const std::size_t slash = name.find_last_of('/');
        // For a definition "fx/fire.plist" naming "spark.png", "fx/spark.png" is tried first. A
        // texture name with a folder of its own skips this step and is looked up as written.
        if (slash != std::string::npos && textureFile.find('/') == std::string::npos) {
            const std::string sibling = name.substr(0, slash + 1) + textureFile;
            if (FileUtils::instance().isFileExist(sibling)) texture = TextureCache::instance().addImage(sibling);
        }
        if (!texture && FileUtils::instance().isFileExist(textureFile))
            texture = TextureCache::instance().addImage(textureFile);
    }
    if (!texture)
        logOnce("particle texture " + name + ":" + textureFile,
                "particle: %s: texture '%s' not found, drawing plain squares", name.c_str(), textureFile.c_str());
    return texture;
}

// Null stands for the soft square, so a system without a picture still shows something.
void ParticleSystem::setTexture(Texture2D* texture) { m_texture = texture ? texture : softSquareTexture(); }

Texture2D* ParticleSystem::softSquareTexture() {
    // Made per system: it only stands in for a missing file, and owning it keeps no global state.
    constexpr int n = 16;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Fades out over the outer quarter towards each edge.
            const float dx = std::abs(x + 0.5f - n / 2.0f) / (n / 2.0f), dy = std::abs(y + 0.5f - n / 2.0f) / (n / 2.0f);
            const float edge = std::max(dx, dy);
            // In the middle row the alphas from the left edge are 64, 191, 255: pixel 0 lies
            // 0.9375 of the way out, leaving 0.0625 / 0.25 = 0.25 of full.
            const uint8_t a = uint8_t(255 * clamp01((1 - edge) / 0.25f) + 0.5f);
            uint8_t* p = &px[(y * n + x) * 4];
            // Equal channels make white with premultiplied alpha, matching the premultiplied
            // colours that draw() sends.
            p[0] = p[1] = p[2] = p[3] = a;
        }
    Image image;
    image.initWithRawData(n, n, std::move(px), true);
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        texture->release();
        return nullptr;
    }
    // The creator's reference goes to the pool, so whoever keeps the texture must hold its own.
    texture->autorelease();
    return texture;
}

// A lower count drops surplus particles at once, from the end of the list. The emission rate is
// left as it was.
void ParticleSystem::setTotalParticles(unsigned count) {
    m_totalParticles = count;
    if (m_particles.size() > count) m_particles.resize(count);
}

// Starts over, also after stopSystem: living particles vanish and the duration runs from 0 again.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Ends emission only. Living particles play out their remaining time in update().
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

float ParticleSystem::random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random); }

float ParticleSystem::randomMinus1To1() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_random); }

// Recorded at birth and read back by originInNodeSpace; the two must treat the position types
// alike. Free stores a world point, Relative the node's position in its parent, and otherwise
// particles simply move with the node.
Vec2 ParticleSystem::currentOrigin() const {
    if (m_positionType == ParticlePositionType::Free) return convertToWorldSpace(Vec2());
    if (m_positionType == ParticlePositionType::Relative) return m_position;
    return Vec2();
}

Vec2 ParticleSystem::originInNodeSpace(const Particle& p, const AffineTransform& worldToNode) const {
    if (m_positionType == ParticlePositionType::Free) return worldToNode.apply(p.origin);
    // Undoes the node's own movement: born at (10, 0) with the node now at (30, 0), the origin is
    // (−20, 0), so the particle stays behind in the parent's space.
    if (m_positionType == ParticlePositionType::Relative) return p.origin - m_position;
    return Vec2();
}

// Does not check for room; update() does that before calling.
void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, m_life + m_lifeVar * randomMinus1To1());
    p.pos = Vec2(m_posVar.x * randomMinus1To1(), m_posVar.y * randomMinus1To1());
    p.origin = currentOrigin();

    auto colour = [this](Color4F base, Color4F var) {
        return Color4F(clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
                       clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1()));
    };
    const Color4F start = colour(m_startColor, m_startColorVar), end = colour(m_endColor, m_endColorVar);
    p.color = start;
    // The divisor for all the per-second changes below. The bound matters when variance brings the
    // lifetime down to 0; such a particle is dropped in the same update.
    const float life = std::max(p.timeToLive, 1e-6f);
    // Change per second, so alpha going from 1 to 0 over 2 seconds gets −0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, m_startSize + m_startSizeVar * randomMinus1To1());
    if (m_endSize != kStartSizeEqualToEndSize) {
        const float endSize = std::max(0.0f, m_endSize + m_endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = m_startSpin + m_startSpinVar * randomMinus1To1();
    const float endSpin = m_endSpin + m_endSpinVar * randomMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) / life;

    // The launch direction in Gravity mode, the starting place on the circle in Radius mode. 0
    // points right and 90 up.
    const float angle = (m_angle + m_angleVar * randomMinus1To1()) * kDegToRad;
    if (m_mode == ParticleEmitterMode::Gravity) {
        const float speed = m_speed + m_speedVar * randomMinus1To1();
        p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = m_radialAccel + m_radialAccelVar * randomMinus1To1();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * randomMinus1To1();
    } else {
        p.radius = m_startRadius + m_startRadiusVar * randomMinus1To1();
        const float endRadius = m_endRadius + m_endRadiusVar * randomMinus1To1();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = angle;
        // Holds radians per second despite its name, so updateParticle can add it straight to the
        // angle.
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
        // Overwrites the scattered position from above, so the position variance has no effect in
        // this mode.
        p.pos = Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
    }
    m_particles.push_back(p);
}

void ParticleSystem::updateParticle(Particle& p, float dt) {
    if (m_mode == ParticleEmitterMode::Gravity) {
        Vec2 radial;
        const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
        // At the emitter's centre there is no outward direction; the vector is left as it is
        // instead of dividing by zero.
        if (len > 1e-6f) radial = Vec2(p.pos.x / len, p.pos.y / len);
        // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1). Positive
        // tangential acceleration therefore swirls that way.
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel(m_gravity.x + radial.x * p.radialAccel + tangential.x * p.tangentialAccel,
                         m_gravity.y + radial.y * p.radialAccel + tangential.y * p.tangentialAccel);
        // Velocity changes first and the new value moves the particle: from rest, with gravity
        // −100 and a step of 0.1, velocity becomes −10 and the position moves by −1.
        p.velocity = Vec2(p.velocity.x + accel.x * dt, p.velocity.y + accel.y * dt);
        p.pos = Vec2(p.pos.x + p.velocity.x * dt, p.pos.y + p.velocity.y * dt);
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
    }
    // Clamped because the last step can run past the end colour.
    p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
               clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    if (m_active) {
        if (m_emissionRate > 0) {
            const float interval = 1.0f / m_emissionRate;
            // A full system banks no emissions, so it does not burst when particles die.
            if (m_particles.size() < m_totalParticles) m_emitCounter += dt;
            // Time left over is carried to the next frame. At 50 a second the interval is 0.02, so
            // a frame of 0.05 emits two and keeps about 0.01.
            while (m_particles.size() < m_totalParticles && m_emitCounter >= interval) {
                addParticle();
                m_emitCounter -= interval;
            }
        }
        // Counted after emitting, so the frame in which the duration runs out still emits.
        m_elapsed += dt;
        if (m_duration != kDurationInfinity && m_elapsed >= m_duration) stopSystem();
    }
    // Particles emitted above age by this frame's dt as well. A dead one is overwritten by the
    // last and the list shortened, which avoids shifting the rest; the index stays put because the
    // moved particle has not been updated yet. List order is not kept.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            updateParticle(p, dt);
            ++i;
        } else {
            p = m_particles.back();
            m_particles.pop_back();
        }
    }
    // Waits until the last particle has died, so a stopped system fades out before it leaves the
    // tree.
    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && m_parent) {
        // Removal may free this node; the pool keeps it alive until this call has returned.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw() {
    if (m_particles.empty() || !m_texture || !m_texture->getName()) return;
    Renderer& renderer = Renderer::instance();
    const AffineTransform& m = renderer.currentTransform();
    // Only Free particles need the inverse of the world transform, and it is computed once for the
    // whole draw.
    const AffineTransform worldToNode =
        m_positionType == ParticlePositionType::Free ? worldToNodeTransform() : AffineTransform::identity();
    const float opacity = displayedOpacity();
    // One quad a particle: the renderer batches them, drops those off the target, and no
    // buffer of our own is built each frame.
    for (const Particle& p : m_particles) {
        // Birth origin plus the particle's own travel, both in this node's space.
        const Vec2 c = originInNodeSpace(p, worldToNode) + p.pos;
        const float half = p.size / 2;
        const float rad = -p.rotation * kDegToRad;  // clockwise positive, like nodes
        const float cr = std::cos(rad) * half, sr = std::sin(rad) * half;
        const float a = p.color.a * opacity;
        // Colours are multiplied by alpha, as the blend function expects, and rounded by adding
        // 0.5. Full red at alpha 0.5 gives R and A of 128.
        const uint8_t A = uint8_t(a * 255 + 0.5f), R = uint8_t(p.color.r * a * 255 + 0.5f),
                      G = uint8_t(p.color.g * a * 255 + 0.5f), B = uint8_t(p.color.b * a * 255 + 0.5f);
        // Bottom left, bottom right, top left, top right; uv must keep the same order, with v = 1
        // at the bottom. Size 8 without rotation gives (−4, −4), (4, −4), (−4, 4), (4, 4).
        const Vec2 corners[4] = {{-cr + sr, -sr - cr}, {cr + sr, sr - cr}, {-cr - sr, -sr + cr}, {cr - sr, sr + cr}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            // The node's transform is applied here, so the quad reaches the renderer already
            // transformed.
            const Vec2 q = m.apply(Vec2(c.x + corners[k].x, c.y + corners[k].y));
            v[k] = {q.x, q.y, uv[k][0], uv[k][1], R, G, B, A};
        }
        renderer.drawQuad(v, m_texture->getName(), m_blend);
    }
}

}  // namespace engine
