/*
 * Produces the particle effects: four small white textures and seven plist files that name them.
 * An effect starts as a copy of base() or of a related effect, overrides the values that differ,
 * and goes through write(), which turns the map into XML. White textures leave the colour to the
 * plist, so one drop can serve fuel, oil and water. A texture renamed in its picture job must also
 * be renamed in the write() calls that use it.
 */
#include <fstream>
#include <map>

#include "art.h"

namespace assetgen {

namespace {

using Params = std::map<std::string, double>;

// Defaults shared by the effects, returned by value so that each effect can change its own copy.
// Angles are in degrees with y pointing up: 180 is left and 270 is down, which is also where the
// negative gravityy pulls.
Params base() {
    return {{"maxParticles", 80}, {"angle", 270}, {"angleVariance", 10}, {"duration", -1},
            {"blendFuncSource", 1}, {"blendFuncDestination", 771},
            {"startColorRed", 1}, {"startColorGreen", 1}, {"startColorBlue", 1}, {"startColorAlpha", 1},
            {"startColorVarianceRed", 0}, {"startColorVarianceGreen", 0}, {"startColorVarianceBlue", 0},
            {"startColorVarianceAlpha", 0}, {"finishColorRed", 1}, {"finishColorGreen", 1},
            {"finishColorBlue", 1}, {"finishColorAlpha", 0}, {"finishColorVarianceRed", 0},
            {"finishColorVarianceGreen", 0}, {"finishColorVarianceBlue", 0}, {"finishColorVarianceAlpha", 0},
            {"startParticleSize", 12}, {"startParticleSizeVariance", 4}, {"finishParticleSize", -1},
            {"finishParticleSizeVariance", 0}, {"sourcePositionx", 0}, {"sourcePositiony", 0},
            {"sourcePositionVariancex", 2}, {"sourcePositionVariancey", 2}, {"rotationStart", 0},
            {"rotationStartVariance", 0}, {"rotationEnd", 0}, {"rotationEndVariance", 0}, {"emitterType", 0},
            {"gravityx", 0}, {"gravityy", -300}, {"speed", 120}, {"speedVariance", 20},
            {"radialAcceleration", 0}, {"radialAccelVariance", 0}, {"tangentialAcceleration", 0},
            {"tangentialAccelVariance", 0}, {"maxRadius", 0}, {"maxRadiusVariance", 0}, {"minRadius", 0},
            {"rotatePerSecond", 0}, {"rotatePerSecondVariance", 0}, {"particleLifespan", 0.8},
            {"particleLifespanVariance", 0.2}};
}

// which is the key prefix, "start" or "finish". Another prefix would quietly add new keys, since
// operator[] inserts what it can't find. The colour variances keep their values.
void colour(Params& p, const char* which, Rgb c, double a) {
    std::string w = which;
    p[w + "ColorRed"] = c.r;
    p[w + "ColorGreen"] = c.g;
    p[w + "ColorBlue"] = c.b;
    p[w + "ColorAlpha"] = a;
}

// The texture is given by bare name, as plist and picture both lie in the pack root. Strings go
// into the XML unescaped, so names must not contain & or <.
void write(const std::string& name, const Params& p, const std::string& texture) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    // A std::map iterates in key order, so the plist comes out the same on each run, whatever
    // order the effects set their values in.
    for (auto& [k, v] : p) {
        // Counts, the emitter type and the blend factors are written as integers, with a fraction
        // cut off by long(v). The rest become reals with six decimals: 0.35 is written as
        // 0.350000.
        bool integral = k == "maxParticles" || k == "emitterType" || k.rfind("blendFunc", 0) == 0;
        if (integral) xml += "<key>" + k + "</key><integer>" + std::to_string(long(v)) + "</integer>\n";
        else xml += "<key>" + k + "</key><real>" + std::to_string(v) + "</real>\n";
    }
    xml += "<key>textureFileName</key><string>" + texture + "</string>\n</dict></plist>\n";
    std::string path = packRoot() + "/" + name;
    // An ofstream does not create directories, so the parent has to exist before the file is
    // opened.
    ensureParent(path);
    std::ofstream(path) << xml;
}

}  // namespace

void addParticleJobs(Jobs& jobs) {
    addPng(jobs, "particle_drop.png", 16, 16, [](Canvas& c) { softDot(c, 0.5); });
    // Hardness 0 leaves no solid core, so overlapping puffs blend into mist; the drop above stays
    // solid to half its radius.
    addPng(jobs, "particle_mist.png", 32, 32, [](Canvas& c) { softDot(c, 0.0); });
    addPng(jobs, "particle_bubble.png", 24, 24, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // Radius 10 plus half of the 2 point line reaches 11, which keeps the rim 1 point inside
        // the 24 point canvas.
        circle(cr, 12, 12, 10);
        setColor(cr, pal::white, 0.35);
        // Keeps the circle as the current path, so the stroke below draws the rim on the same
        // outline.
        cairo_fill_preserve(cr);
        setColor(cr, pal::white);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        circle(cr, 8, 8, 2.5);
        cairo_fill(cr);
    });
    addPng(jobs, "particle_star.png", 24, 24, [](Canvas& c) {
        star(c.cr(), 12, 12, 11, 5, 5);
        setColor(c.cr(), pal::white);
        cairo_fill(c.cr());
    });
    jobs.push_back({"particles", [] {
        // Fuel: a short golden stream falling from the nozzle into the filler.
        Params fuel = base();
        colour(fuel, "start", Rgb{1.0, 0.75, 0.1}, 1);
        colour(fuel, "finish", Rgb{1.0, 0.55, 0.0}, 0.2);
        fuel["speed"] = 60; fuel["gravityy"] = -400; fuel["particleLifespan"] = 0.35;
        fuel["startParticleSize"] = 10; fuel["maxParticles"] = 60; fuel["duration"] = 6.5;
        write("oil_particle.plist", fuel, "particle_drop.png");
        // Engine oil: thicker and darker, pouring from the can's spout.
        Params oil = fuel;
        // oil is a copy of fuel, so speed, gravity and the limit of 60 particles carry over; a
        // change to fuel changes oil as well unless it is overridden here.
        colour(oil, "start", Rgb{0.85, 0.55, 0.05}, 1);
        colour(oil, "finish", Rgb{0.6, 0.35, 0.0}, 0.4);
        // The duration is put back to the default of -1 because the copy brought fuel's 6.5 with
        // it.
        oil["startParticleSize"] = 13; oil["particleLifespan"] = 0.6; oil["angle"] = 250; oil["duration"] = -1;
        write("oil2_particle.plist", oil, "particle_drop.png");
        // Water gun: a fast jet to the left and down.
        Params water = base();
        colour(water, "start", Rgb{0.6, 0.85, 1.0}, 0.9);
        colour(water, "finish", Rgb{0.8, 0.95, 1.0}, 0.0);
        // 200 degrees is 20 below straight left, spread by 6 either way.
        water["angle"] = 200; water["angleVariance"] = 6; water["speed"] = 260; water["speedVariance"] = 30;
        water["gravityy"] = -200; water["maxParticles"] = 150; water["particleLifespan"] = 0.7;
        water["startParticleSize"] = 9;
        write("penshui.plist", water, "particle_drop.png");
        // The upper water head sprays downwards.
        Params water1 = water;
        water1["angle"] = 280; water1["gravityy"] = -300;
        write("penshui1.plist", water1, "particle_drop.png");
        // Sprayer: a soft puff of mist that fades quickly.
        Params mist = base();
        colour(mist, "start", Rgb{0.85, 0.95, 1.0}, 0.8);
        colour(mist, "finish", Rgb{1, 1, 1}, 0.0);
        mist["angle"] = 170; mist["angleVariance"] = 20; mist["speed"] = 90; mist["gravityy"] = 0;
        mist["startParticleSize"] = 14; mist["finishParticleSize"] = 40; mist["maxParticles"] = 40;
        // emissionRate is not among the defaults, so this adds a key. 130 a second for 0.3 s makes
        // 39 particles, just within the limit of 40.
        mist["particleLifespan"] = 0.6; mist["duration"] = 0.3; mist["emissionRate"] = 130;
        write("penwu.plist", mist, "particle_mist.png");
        // Foam bubbles floating down from the spray head.
        Params bubbles = base();
        bubbles["angle"] = 270; bubbles["angleVariance"] = 30; bubbles["speed"] = 50; bubbles["gravityy"] = -40;
        bubbles["startParticleSize"] = 16; bubbles["startParticleSizeVariance"] = 8; bubbles["maxParticles"] = 60;
        bubbles["particleLifespan"] = 1.6; bubbles["sourcePositionVariancex"] = 20;
        // Raises the final alpha from the default 0 to 0.3, so bubbles are still faintly visible
        // when they end.
        colour(bubbles, "finish", Rgb{1, 1, 1}, 0.3);
        write("paopao.plist", bubbles, "particle_bubble.png");
        // Greeting: a one-off burst of coloured stars.
        Params pop = base();
        // 90 with a variance of 180 covers the full circle, so the stars fly out in all
        // directions.
        pop["angle"] = 90; pop["angleVariance"] = 180; pop["speed"] = 180; pop["speedVariance"] = 60;
        // 600 a second for 0.2 s is 120 particles, exactly the limit; change the three values
        // together.
        pop["gravityy"] = -150; pop["maxParticles"] = 120; pop["duration"] = 0.2; pop["emissionRate"] = 600;
        pop["particleLifespan"] = 1.2; pop["startParticleSize"] = 18; pop["finishParticleSize"] = 6;
        pop["rotationEnd"] = 360; pop["rotationEndVariance"] = 180;
        colour(pop, "start", Rgb{1, 0.7, 0.3}, 1);
        // The variance spreads around the start colour: green, for example, runs from 0.7 - 0.3 =
        // 0.4 to 1.0. The finish colour stays the default white, fading to alpha 0.
        pop["startColorVarianceRed"] = 0.3; pop["startColorVarianceGreen"] = 0.3; pop["startColorVarianceBlue"] = 0.5;
        write("pop.plist", pop, "particle_star.png");
    }});
}

}  // namespace assetgen
