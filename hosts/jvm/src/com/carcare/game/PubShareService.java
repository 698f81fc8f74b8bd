package com.carcare.game;

/** The host's picture service: tells the game when it has saved a picture to the album. */
public final class PubShareService {
    private PubShareService() {}

    /** Implemented in libcarcare; result 1 means saved. The game takes no further action. */
    public static native void pictureDidSave(int result);
}
