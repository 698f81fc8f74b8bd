// The paged carousel and its dots: which page is current, where the pages go, what the dots show.
#include <gtest/gtest.h>

#include <vector>

#include "ScreenProbe.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/support/SHIndicatorScale.h"
#include "game/support/SHScrollPageScale.h"

using namespace engine;

namespace {

// Keeps the reported pages in the order they arrive, so a test can compare the whole sequence,
// repeats included.
struct PageLog : SHScaleIndicatorDelegate {
    void gotoPage(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// The car selection's numbers: a 420 × 190 view and container, five 140 × 190 pages.
class CarouselTest : public probe::StageFixture {
protected:
    // The base set-up comes first because it provides m_scene and m_driver. The carousel then gets
    // its scales and delegate before the pages go in, and one frame runs before a test looks at
    // it.
    void SetUp() override {
        probe::StageFixture::SetUp();
        Layer* container = Layer::create();
        container->setContentSize(Size(420, 190));
        m_carousel = SHScrollPageScale::create(Size(420, 190), container);
        ASSERT_TRUE(m_carousel);
        m_carousel->setContentSize(Size(420, 190));
        m_carousel->setPosition(30, 30);
        m_carousel->setDirection(ScrollViewDirection::Horizontal);
        m_carousel->setBigScale(0.86f);
        m_carousel->setSmallScale(0.58f);
        m_carousel->setIndicatorDelegate(&m_log);
        for (int i = 0; i < 5; ++i) m_carousel->addPage(Layer::create(), Size(140, 190));
        m_scene->addChild(m_carousel);
        m_driver->step(1);
    }
    Node* page(int i) const { return m_carousel->getPagesArray()[i].get(); }
    // A page counts as moving while it has at least one running action; the comparison adds 1 or
    // 0.
    int movingPages() const {
        int n = 0;
        for (const auto& p : m_carousel->getPagesArray()) n += p->numberOfRunningActions() > 0;
        return n;
    }

    SHScrollPageScale* m_carousel = nullptr;
    PageLog m_log;
};

TEST_F(CarouselTest, NewPagesWaitRightOfTheViewAtTheSmallScale) {
    EXPECT_EQ(m_carousel->getPagesNumber(), 5);
    EXPECT_EQ(m_carousel->getCurrentPage(), -1);
    for (int i = 0; i < 5; ++i) {
        // The first page starts at the view's right edge, x 420, and the others follow without a
        // gap at 560, 700, 840 and 980, so none of them shows yet.
        EXPECT_FLOAT_EQ(page(i)->getPositionX(), 420 + 140 * i);
        EXPECT_FLOAT_EQ(page(i)->getScaleX(), 0.58f);
        EXPECT_EQ(page(i)->getContentSize(), Size(140, 190));
    }
}

TEST_F(CarouselTest, RequestsAreClampedAndTheDelegateIsToldEvenWhenNothingMoves) {
    // The steps run on one carousel, so each starts from the page the step before it left; their
    // order matters.
    const struct { int request, current; bool moves; } steps[] = {
        {-1, 0, true},   // the first request brings everyone in, clamped to page 0
        {-1, 0, false},  // below the first page: stays, nothing moves
        {0, 0, false},   // the current page again
        {7, 4, true},    // beyond the last page goes to the last
        {5, 4, false},
        {3, 3, true},
    };
    std::vector<int> told;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.request);
        m_carousel->gotoPage(s.request, 0.3f);
        told.push_back(s.current);
        EXPECT_EQ(m_carousel->getCurrentPage(), s.current);
        // The log must grow by one for each request and hold the clamped page, not the number
        // asked for: after the fourth step it reads 0, 0, 0, 4.
        EXPECT_EQ(m_log.pages, told);
        EXPECT_EQ(movingPages(), s.moves ? 5 : 0);
        // Slightly longer than the 0.3 s slide, so the next step starts with the pages at rest.
        m_driver->runSeconds(0.35);
        EXPECT_EQ(movingPages(), 0);
    }
}

TEST_F(CarouselTest, CurrentPageSitsBigInTheMiddleWithItsNeighbours175PointsAside) {
    // The order has jumps of two pages forward and three back, so places are checked for more than
    // single steps.
    for (int current : {0, 2, 4, 1}) {
        SCOPED_TRACE(current);
        m_carousel->gotoPage(current, 0.3f);
        m_driver->runSeconds(0.35);
        for (int i = 0; i < 5; ++i) {
            // A page's position is its lower-left corner and it scales about its centre.
            const float centreX = page(i)->getPositionX() + 70;
            // With page 2 current, page 0 has its centre at 210 - 350 = -140 and page 4 at 560.
            // The 70 above is half of a page's 140 points.
            EXPECT_NEAR(centreX, 210 + 175 * (i - current), 1e-3) << "page " << i;
            EXPECT_FLOAT_EQ(page(i)->getPositionY(), 0);
            EXPECT_FLOAT_EQ(page(i)->getScaleX(), i == current ? 0.86f : 0.58f) << "page " << i;
        }
    }
}

TEST_F(CarouselTest, ArrowStepsMoveOnePageAndStopAtTheEnds) {
    m_carousel->gotoPage(0, 0.3f);
    // Six presses from page 0 are two more than needed to reach page 4, so the last two meet the
    // end.
    for (int i = 0; i < 6; ++i) m_carousel->clickRightWithoutScroll(nullptr);
    EXPECT_EQ(m_carousel->getCurrentPage(), 4);
    m_carousel->clickLeftWithoutScroll(nullptr);
    EXPECT_EQ(m_carousel->getCurrentPage(), 3);
    // A press at the end still clicks: six to the right and one to the left make seven sounds.
    EXPECT_EQ(probe::countContaining(m_trace, "audio playEffect button.mp3"), 7);
    // Quick presses restart the slide instead of racing it: pages end exactly in place.
    m_driver->runSeconds(0.35);
    EXPECT_NEAR(page(3)->getPositionX() + 70, 210, 1e-3);
}

class IndicatorTest : public probe::StageFixture {
protected:
    // Dots are found by tag, which is their index; the result is null if that child is missing or
    // is not a sprite.
    Sprite* dot(SHIndicatorScale* ind, int i) const { return dynamic_cast<Sprite*>(ind->getChildByTag(i)); }
};

TEST_F(IndicatorTest, OneDotIsHiddenAndFiveDotsWithSpacingFiveSpan5wPlus20) {
    SHIndicatorScale* one = SHIndicatorScale::create("dian1.png", "dian2.png", 1, 0, 5);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->isVisible());

    SHIndicatorScale* five = SHIndicatorScale::create("dian1.png", "dian2.png", 5, 0, 5);
    ASSERT_TRUE(five);
    EXPECT_TRUE(five->isVisible());
    const Size d = dot(five, 0)->getContentSize();
    ASSERT_GT(d.width, 0) << "dian1.png missing from the pack";
    // Five dots have four gaps of 5 points, hence the 20.
    EXPECT_FLOAT_EQ(five->getContentSize().width, 5 * d.width + 20);
    EXPECT_FLOAT_EQ(five->getContentSize().height, d.height);
    EXPECT_EQ(five->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // With dots 10 wide the centres would be 5, 20, 35, 50 and 65 in a width of 70, so the row is
    // flush at both ends.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(dot(five, i)->getPositionX(), i * (d.width + 5) + d.width / 2);
}

TEST_F(IndicatorTest, OnlyTheCurrentDotShowsTheSelectedPicture) {
    SHIndicatorScale* ind = SHIndicatorScale::create("dian1.png", "dian2.png", 5, 0, 5);
    m_scene->addChild(ind);
    Texture2D* normal = TextureCache::instance().addImage("dian1.png");
    Texture2D* selected = TextureCache::instance().addImage("dian2.png");
    // If both names gave one texture, the comparison below could not tell the current dot from the
    // others.
    ASSERT_NE(normal, selected);
    // The repeated 4 checks that choosing the current page again keeps its dot selected.
    for (int current : {0, 3, 4, 4}) {
        ind->setCurrentPage(current);
        EXPECT_EQ(ind->getCurrentPage(), current);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(dot(ind, i)->getTexture(), i == current ? selected : normal) << i;
    }
}

}  // namespace
