#pragma once
// One lazily made T for the whole process: made on the first instance() call (thread-safe static
// initialisation), destroyed when the program ends. Make T's constructor private and befriend
// CPSingleton<T> so nothing else can make a second one.

template <class T>
class CPSingleton {
public:
    // The single T; never null.
    static T* instance() {
        static T s_instance;
        return &s_instance;
    }
};
