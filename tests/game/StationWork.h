#pragma once
// A little of a child's work at every station after the start, in the script player's commands
// (design points, 3:2): dirt wiped, paint on, a drawing on the canvas. Each station's script
// starts from that station as `--station` opens it.

struct StationWork {
    const char* station;
    // What the child does there, in the script player's commands (design points).
    const char* script;
};

// The two screens before them: the start screen with the cards slid up, car selection a page on.
inline const StationWork kFirstScreensWork[] = {
    {"start", "tap-node play1.png\nwait 1\n"},
    {"select", "tap-node right.png\nwait 1\n"},
};

inline const StationWork kStationWork[] = {
    {"refuel", "drag 120 210 200 220 0.8\nwait 1\n"},
    {"wash", "tap-node #5000\nwait 0.3\ndrag-node penwuD.png 120 130 1.0\n"},
    {"interior", "drag-node maojinD.png 80 260 1.0\n"},
    {"oil", "drag-node cl_1.png 240 150\ndrag-node jiyou.png 200 200\n"},
    {"autowash", "drag 384 186 370 186 0.5\nwait 1\n"},
    {"decorate", "tap-node #5000\nwait 0.3\ntap-node #10008\nwait 0.5\ndrag-node penqishuazi.png 120 130 1.0\n"},
    {"showcase", "tap 240 150\nwait 1\n"},
    {"doodle", "drag 60 60 400 150 0.5\ndrag 80 150 300 40 0.5\n"},
};
