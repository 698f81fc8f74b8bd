#pragma once
// Something on screen that places itself from the window: a station, or a panel laid over one.
// layout() builds nothing and keeps the child's work, so it may run whenever the window changes.
class SHLaidOut {
public:
    virtual void layout() = 0;

protected:
    ~SHLaidOut() = default;
};
