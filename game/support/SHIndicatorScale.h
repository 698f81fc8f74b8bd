#pragma once
// A row of dots under the carousel; the current page's dot shows the selected picture.
#include <string>

#include "engine/scene/Node.h"
#include "game/support/SHScaleIndicatorDelegate.h"

class SHIndicatorScale : public engine::Node, public SHScaleIndicatorDelegate {
public:
    // Null when init fails. A single dot is hidden: there is nothing to indicate.
    static SHIndicatorScale* create(const char* normalImage, const char* selectedImage, int totalPages,
                                    int currentPage, float spacing);

    // Marks `page`, whatever is marked now.
    void gotoPage(int page) override;
    using engine::Node::init;
    virtual bool init(const char* normalImage, const char* selectedImage, int totalPages, int currentPage,
                      float spacing);
    virtual int getCurrentPage() const { return m_nCurrentPage; }
    // Marks `page` only if it is not the current one.
    virtual void setCurrentPage(int page);
    virtual int getTotalPages() const { return m_nTotalPages; }

protected:
    std::string m_sNormalImage;
    std::string m_sSelectedImage;
    int m_nTotalPages = 0;
    int m_nCurrentPage = 0;
};
