#pragma once
// A push button: one background per state (nine-slice sprites stretch to the button's size),
// an optional title label, events from Control. By default it zooms to 110 % while pressed.
#include <map>
#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/ui/Control.h"

namespace engine {

class ControlButton : public Control {
public:
    // No background yet; add them with setBackgroundSpriteForState.
    static ControlButton* create() { return makeAutoreleased<ControlButton>(); }
    // background becomes the Normal look (a Scale9Sprite stretches, any other node is centred).
    static ControlButton* create(Node* background);
    static ControlButton* create(Node* label, Node* background);
    // A title in a font over no background (the label is a Label).
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);

    bool init() override;
    virtual bool initWithBackgroundSprite(Node* background);
    virtual bool initWithLabelAndBackgroundSprite(Node* label, Node* background);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);

    // The look for a state; a state without one shows the Normal background. Null removes it.
    void setBackgroundSpriteForState(Node* background, State state);
    // Convenience: a nine-slice sprite of the frame (default cap insets) for the state.
    void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
    Node* getBackgroundSpriteForState(State state) const;
    // The background shown now.
    Node* getBackgroundSprite() const { return m_currentBackground; }

    // The title label (any node; when it is a Label the per-state titles and colours apply).
    void setTitleLabel(Node* label);
    Node* getTitleLabel() const { return m_titleLabel.get(); }
    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(Color3B color, State state);

    // The button's size; every nine-slice background is stretched to it. Zero means: the
    // title plus margins, or else the Normal background's own size.
    void setPreferredSize(Size size);
    Size getPreferredSize() const { return m_preferredSize; }
    // Space around the title when the size follows it.
    void setMargins(float horizontal, float vertical);

    // Scale up while highlighted (pressed), back to the previous scale after.
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }

    void setHighlighted(bool highlighted) override;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    static constexpr float kZoomFactor = 1.1f;

protected:
    void needsLayout() override;

private:
    bool isUsedByOtherState(Node* node, State state) const;

    std::map<State, RefPtr<Node>> m_backgrounds;
    std::map<State, std::string> m_titles;
    std::map<State, Color3B> m_titleColors;
    RefPtr<Node> m_titleLabel;
    Node* m_currentBackground = nullptr;
    Size m_preferredSize;
    float m_marginH = 12, m_marginV = 2;
    bool m_zoomOnTouchDown = true;
    bool m_zoomed = false;
    float m_scaleBeforeZoomX = 1, m_scaleBeforeZoomY = 1;
    bool m_ready = false;
};

}  // namespace engine
