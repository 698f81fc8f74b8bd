#pragma once
// The row of five pen-kind buttons in the pen chooser. Each shows its pen tinted in that
// kind's current colour; the chosen one is shown by disabling it (its disabled look is the
// selected look), so touching it again sends nothing.
#include "engine/core/Color.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/draw/CPMenuControlButton.h"
#include "game/draw/DrawSelector.h"

namespace VimbleDraw {

class DrawPenTypeSegmentedControl : public engine::Node {
public:
    // 264 × 54 (× DDConstant::s_scale) with nothing selected; null on failure.
    static DrawPenTypeSegmentedControl* create() { return engine::makeAutoreleased<DrawPenTypeSegmentedControl>(); }
    bool init() override;
    // Lays the five segments `pitch` points apart (narrower than they are drawn unfitted, never
    // under a finger's width), the control as wide as they are; for a bar short of room. A pitch
    // of 0, or one as wide as the unfitted segments, brings those back.
    void setSegmentPitch(float pitch);

    virtual int getSelectedIndex() const { return m_nSelectedIndex; }
    // Re-enables the previous segment and disables (selects) segment index; the same index does nothing.
    virtual void setSelectedIndex(int index);
    virtual engine::Ref* getListener() const { return m_pListener; }
    virtual void setListener(engine::Ref* listener) { m_pListener = listener; }
    virtual SenderSelector getValueChangedSelector() const { return m_valueChangedSelector; }
    // Called with the control when the child touches an unselected segment.
    virtual void setValueChangedSelector(SenderSelector selector) { m_valueChangedSelector = selector; }

#define VIMBLE_PROPERTY(Type, Name)                                        \
    virtual Type* get##Name() const { return m_p##Name; }                  \
    virtual void set##Name(Type* value) { m_p##Name = value; }
    VIMBLE_PROPERTY(CPPlusControlButton, NormalPenButton)
    VIMBLE_PROPERTY(CPPlusControlButton, LightPenButton)
    VIMBLE_PROPERTY(CPPlusControlButton, DoubleColorPenButton)
    VIMBLE_PROPERTY(CPPlusControlButton, ChalkPenButton)
    VIMBLE_PROPERTY(CPPlusControlButton, RandomColorPenButton)
    VIMBLE_PROPERTY(engine::Sprite, NormalPenColorSprN)
    VIMBLE_PROPERTY(engine::Sprite, LightPenColorSprN)
    VIMBLE_PROPERTY(engine::Sprite, LightPenLightSprN)
    VIMBLE_PROPERTY(engine::Sprite, DoubleColorPenColor1SprN)
    VIMBLE_PROPERTY(engine::Sprite, DoubleColorPenColor2SprN)
    VIMBLE_PROPERTY(engine::Sprite, ChalkPenColorSprN)
    VIMBLE_PROPERTY(engine::Sprite, NormalPenColorSprD)
    VIMBLE_PROPERTY(engine::Sprite, LightPenColorSprD)
    VIMBLE_PROPERTY(engine::Sprite, LightPenLightSprD)
    VIMBLE_PROPERTY(engine::Sprite, DoubleColorPenColor1SprD)
    VIMBLE_PROPERTY(engine::Sprite, DoubleColorPenColor2SprD)
    VIMBLE_PROPERTY(engine::Sprite, ChalkPenColorSprD)
#undef VIMBLE_PROPERTY

    // Tint the pen pictures of one kind (both looks).
    void setNormalPenColor(engine::Color3B color);
    void setLightPenColor(engine::Color3B color);
    void setDoubleColorPenColor(engine::Color3B outside, engine::Color3B inside);
    void setChalkPenColor(engine::Color3B color);

    // Touch-down target of the five buttons; any other sender is ignored.
    void segButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);

private:
    CPPlusControlButton* button(int index) const;

    int m_nSelectedIndex = -1;
    engine::Ref* m_pListener = nullptr;
    SenderSelector m_valueChangedSelector = nullptr;
    CPPlusControlButton* m_pNormalPenButton = nullptr;
    CPPlusControlButton* m_pLightPenButton = nullptr;
    CPPlusControlButton* m_pDoubleColorPenButton = nullptr;
    CPPlusControlButton* m_pChalkPenButton = nullptr;
    CPPlusControlButton* m_pRandomColorPenButton = nullptr;
    engine::Sprite* m_pNormalPenColorSprN = nullptr;
    engine::Sprite* m_pLightPenColorSprN = nullptr;
    engine::Sprite* m_pLightPenLightSprN = nullptr;
    engine::Sprite* m_pDoubleColorPenColor1SprN = nullptr;
    engine::Sprite* m_pDoubleColorPenColor2SprN = nullptr;
    engine::Sprite* m_pChalkPenColorSprN = nullptr;
    engine::Sprite* m_pNormalPenColorSprD = nullptr;
    engine::Sprite* m_pLightPenColorSprD = nullptr;
    engine::Sprite* m_pLightPenLightSprD = nullptr;
    engine::Sprite* m_pDoubleColorPenColor1SprD = nullptr;
    engine::Sprite* m_pDoubleColorPenColor2SprD = nullptr;
    engine::Sprite* m_pChalkPenColorSprD = nullptr;
};

}  // namespace VimbleDraw
