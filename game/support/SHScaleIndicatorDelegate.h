#pragma once
// Told the carousel's current page after every page request, also when nothing moved.

class SHScaleIndicatorDelegate {
public:
    virtual void gotoPage(int page) = 0;
};
