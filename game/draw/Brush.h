#pragma once
// The current drawing tool as a small value object: kind, width and colours or stamp. Brushes
// draw nothing themselves; the canvas switches on getBrushType(). Make one with Kind::create(),
// set its fields, and hand it to DrawPenCanvas::setBrush (which keeps a reference).
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace VimbleDraw {

// The kind numbers getBrushType() reports.
enum BrushType {
    kBrushTypeNormalPen = 0,
    kBrushTypeLightPen = 1,
    kBrushTypeDoubleColorPen = 2,
    kBrushTypeChalkPen = 3,
    kBrushTypeRandomColorPen = 4,
    kBrushTypeStamp = 5,
    kBrushTypeEraser = 6,
};

class Brush : public engine::Ref {
public:
    bool init() { return true; }

    // The factor applied to the brush sprites; 1.0 when made.
    virtual float getScale() const { return m_fScale; }
    virtual void setScale(float scale) { m_fScale = scale; }
    // One of BrushType; fixed when the brush is made.
    virtual int getBrushType() const { return m_nBrushType; }

protected:
    explicit Brush(int type) : m_nBrushType(type) {}

    float m_fScale = 1.0f;
    int m_nBrushType;
};

class NormalPen : public Brush {
public:
    NormalPen() : Brush(kBrushTypeNormalPen) {}
    static NormalPen* create() { return engine::makeAutoreleased<NormalPen>(); }

    virtual engine::Color3B getColor() const { return m_tColor; }
    virtual void setColor(engine::Color3B color) { m_tColor = color; }

private:
    engine::Color3B m_tColor;
};

// Highlighter: a coloured body with a faint shadow, and a core laid over the stroke.
class LightPen : public Brush {
public:
    LightPen() : Brush(kBrushTypeLightPen) {}
    static LightPen* create() { return engine::makeAutoreleased<LightPen>(); }

    virtual engine::Color3B getMainColor() const { return m_tMainColor; }
    virtual void setMainColor(engine::Color3B color) { m_tMainColor = color; }
    virtual engine::Color3B getShadowColor() const { return m_tShadowColor; }
    virtual void setShadowColor(engine::Color3B color) { m_tShadowColor = color; }
    virtual engine::Color3B getCenterColor() const { return m_tCenterColor; }
    virtual void setCenterColor(engine::Color3B color) { m_tCenterColor = color; }

private:
    engine::Color3B m_tMainColor, m_tShadowColor, m_tCenterColor;
};

// Two-colour pen: a wide outer line with a thinner inner line on top.
class DoubleColorPen : public Brush {
public:
    DoubleColorPen() : Brush(kBrushTypeDoubleColorPen) {}
    static DoubleColorPen* create() { return engine::makeAutoreleased<DoubleColorPen>(); }

    virtual engine::Color3B getOutsideColor() const { return m_tOutsideColor; }
    virtual void setOutsideColor(engine::Color3B color) { m_tOutsideColor = color; }
    virtual engine::Color3B getInsideColor() const { return m_tInsideColor; }
    virtual void setInsideColor(engine::Color3B color) { m_tInsideColor = color; }

private:
    engine::Color3B m_tOutsideColor, m_tInsideColor;
};

class ChalkPen : public Brush {
public:
    ChalkPen() : Brush(kBrushTypeChalkPen) {}
    static ChalkPen* create() { return engine::makeAutoreleased<ChalkPen>(); }

    virtual engine::Color3B getColor() const { return m_tColor; }
    virtual void setColor(engine::Color3B color) { m_tColor = color; }

private:
    engine::Color3B m_tColor;
};

// Takes a new colour of the catalogue's random palette for every segment it draws.
class RandomColorPen : public Brush {
public:
    RandomColorPen() : Brush(kBrushTypeRandomColorPen) {}
    static RandomColorPen* create() { return engine::makeAutoreleased<RandomColorPen>(); }
};

// Puts one picture down per touch; the name is a frame of "DrawResources/stamp/stamp.plist".
class Stamp : public Brush {
public:
    Stamp() : Brush(kBrushTypeStamp) {}
    static Stamp* create() { return engine::makeAutoreleased<Stamp>(); }

    // A copy: changing it leaves the stamp as it is.
    virtual std::string getFileName() const { return m_sFileName; }
    virtual void setFileName(const std::string& fileName) { m_sFileName = fileName; }

private:
    std::string m_sFileName;
};

// Clears colour and alpha where it passes, down to transparency.
class Eraser : public Brush {
public:
    Eraser() : Brush(kBrushTypeEraser) {}
    static Eraser* create() { return engine::makeAutoreleased<Eraser>(); }
};

}  // namespace VimbleDraw
