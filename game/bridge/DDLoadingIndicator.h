#pragma once
// The host's busy spinner, shown over the GL view.

class DDLoadingIndicator {
public:
    static void showLoadingIndicator();
    static void hideLoadingIndicator();
};
