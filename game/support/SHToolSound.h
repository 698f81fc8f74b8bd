#pragma once
// The sound of a tool at work: `moved` plays it while the tool moves (again whenever the last
// play has ended, never on top of itself), `stop` ends it when the tool is let go. With loop
// the sound starts once and runs until stopped.
#include <string>

class SHToolSound {
public:
    void moved(const std::string& file, bool loop = false);
    void stop();

private:
    unsigned m_nSoundId = 0;
    std::string m_sFile;
};

// A one-off sound for something that just happened (a gear in place, a sticker down).
void playActionSound(const char* file);
